#include "icon_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QStyle>

namespace morvane::tolvane {

IconWindow::IconWindow(const QString& title, BridgeFlags& flags) : m_flags(flags)
{
    setWindowTitle(title);
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setWindowState(Qt::WindowMinimized);
}

void IconWindow::closeEvent(QCloseEvent* event)
{
    m_flags.iconWindowClosed();
    event->accept();
}

void IconWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        setWindowState(windowState() | Qt::WindowMinimized);
}

} // namespace morvane::tolvane
