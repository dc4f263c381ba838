#include "ifs_composer/forms/parameter_window.h"

#include "framework/widgets/dialog_units.h"
#include "ifs_composer/forms/twips.h"

#include <QPushButton>

namespace morvane::vesk {

ParameterWindow::ParameterWindow(const char* caption, QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(caption));
}

void ParameterWindow::placeInTwips(QWidget& widget, const QRect& twipsGeometry)
{
    m_placement.place(widget, twipsGeometry);
}

QPushButton* ParameterWindow::addButton(const char* objectName, const char* caption,
                                        const QRect& twipsGeometry)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setAutoDefault(false);
    placeInTwips(*button, twipsGeometry);
    return button;
}

void ParameterWindow::layOut(const QRect& twipsGeometry)
{
    const QSizeF scale = m_placement.apply(*this, twipsGeometry.size(), twipScale(font()));
    move(framework::unitsToPixels(twipsGeometry.x(), scale.width()),
         framework::unitsToPixels(twipsGeometry.y(), scale.height()));
}

} // namespace morvane::vesk
