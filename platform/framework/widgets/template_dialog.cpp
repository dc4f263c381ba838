/*
 * Implements the template-style dialog. The constructor sizes it from dialog units in its own
 * font, placeControl records each control with its rectangle in units, and layOutControls
 * positions them all together; Escape or the close box ends it with IdCancel.
 */
#include "framework/widgets/template_dialog.h"

#include "framework/ui_services_interface.h"
#include "framework/widgets/dialog_units.h"
#include "framework/widgets/utf8_text.h"

namespace morvane::framework {

TemplateDialog::TemplateDialog(std::string_view caption, int widthUnits, int heightUnits,
                               QWidget* parent)
    : QDialog(parent), m_templateSize(widthUnits, heightUnits)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(toQString(caption));
    resize(dialogUnitsToPixels(font(), widthUnits, heightUnits));
}

void TemplateDialog::reject()
{
    // done stores IdCancel as the result, so exec and runModal return it and not
    // QDialog::Rejected.
    done(IdCancel);
}

void TemplateDialog::placeControl(QWidget& control, const QRect& units)
{
    m_placement.place(control, units);
}

void TemplateDialog::layOutControls()
{
    m_placement.apply(*this, m_templateSize, dialogUnitScale(font()));
}

void setControlId(QObject& control, int id)
{
    control.setObjectName(QString::number(id));
}

} // namespace morvane::framework
