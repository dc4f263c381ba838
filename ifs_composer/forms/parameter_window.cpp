#include "ifs_composer/forms/parameter_window.h"

#include "ifs_composer/forms/twips.h"

#include <QPushButton>

namespace morvane::vesk {

void setUpParameterWindow(QDialog& window, const char* caption, const QRect& twipsGeometry)
{
    window.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setWindowTitle(QString::fromLatin1(caption));
    const QRect geometry = twipsToPixels(window.font(), twipsGeometry);
    window.move(geometry.topLeft());
    window.setFixedSize(geometry.size());
}

void placeInTwips(QWidget& widget, const QRect& twipsGeometry)
{
    widget.setGeometry(twipsToPixels(widget.font(), twipsGeometry));
}

QPushButton* addButton(QDialog& window, const char* objectName, const char* caption,
                       const QRect& twipsGeometry)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), &window);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    placeInTwips(*button, twipsGeometry);
    return button;
}

} // namespace morvane::vesk
