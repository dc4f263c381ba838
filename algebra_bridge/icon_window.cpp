/*
 * A small white window that shows only minimized: any state change that restores it is undone at
 * once. Closing it, whether through Qt or through a close request caught among native events, sets
 * the bridge's done and abort flags.
 */
#include "icon_window.h"

#include "framework/widgets/program_icon.h"

#include <QCloseEvent>

namespace morvane::tolvane {

IconWindow::IconWindow(const QString& title, BridgeFlags& flags,
                       framework::CloseRequestAtoms closeAtoms)
    : m_flags(flags), m_closeAtoms(closeAtoms)
{
    setWindowTitle(title);
    setWindowIcon(framework::programIcon("tolvane"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setWindowState(Qt::WindowMinimized);
}

void IconWindow::closeEvent(QCloseEvent* event)
{
    m_flags.iconWindowClosed();
    // Accepting lets the window close; the flags set just before already tell the link loop to
    // stop.
    event->accept();
}

// Qt would drop the request while a modal window blocks this one.
bool IconWindow::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    if (framework::isCloseRequest(eventType, message, m_closeAtoms)) {
        close();
        *result = 0;
        return true;
    }
    return QWidget::nativeEvent(eventType, message, result);
}

void IconWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // This runs after the base handler, so windowState() is already the new state; any change that
    // clears minimized sets it again.
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        setWindowState(windowState() | Qt::WindowMinimized);
}

} // namespace morvane::tolvane
