// The base of the programs' dialogs: built like a dialog template (caption,
// size in dialog units, controls named by their numeric ids) and ending with
// the results callers have always compared against, 1 for OK and 2 for
// Cancel, Escape or the close box.
#pragma once

#include <QDialog>
#include <QString>
#include <string_view>

namespace morvane::framework {

class TemplateDialog : public QDialog
{
    Q_OBJECT

public:
    TemplateDialog(std::string_view caption, int widthUnits, int heightUnits,
                   QWidget* parent = nullptr);

    // Ends the dialog with IdCancel.
    void reject() override;
};

// Names a control by its id, as the template numbered it ("1029").
void setControlId(QObject& control, int id);

template <class Control> Control* findControl(const QObject& dialog, int id)
{
    return dialog.findChild<Control*>(QString::number(id));
}

} // namespace morvane::framework
