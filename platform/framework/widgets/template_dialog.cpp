#include "framework/widgets/template_dialog.h"

#include "framework/ui_services_interface.h"
#include "framework/widgets/dialog_units.h"
#include "framework/widgets/latin1.h"

namespace morvane::framework {

TemplateDialog::TemplateDialog(std::string_view caption, int widthUnits, int heightUnits,
                               QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(toQString(caption));
    resize(dialogUnitsToPixels(font(), widthUnits, heightUnits));
}

void TemplateDialog::reject()
{
    done(IdCancel);
}

void setControlId(QObject& control, int id)
{
    control.setObjectName(QString::number(id));
}

} // namespace morvane::framework
