// The base of the programs' dialogs: built like a dialog template (caption,
// size in dialog units, controls named by their numeric ids) and ending with
// the results callers have always compared against, 1 for OK and 2 for
// Cancel, Escape or the close box. Its frame has a caption, a window menu
// and a close box; a dialog that may be resized or minimised adds those.
#pragma once

#include "framework/widgets/fitted_placement.h"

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

    // Places a control at a rectangle of the template, in dialog units.
    void placeControl(QWidget& control, const QRect& units);
    // Lays the placed controls out in the font's dialog units, widened where
    // a text would not fit, and fixes the dialog's size, as a template's is.
    void layOutControls();

private:
    QSize m_templateSize;
    FittedPlacement m_placement;
};

// Names a control by its id, as the template numbered it ("1029").
void setControlId(QObject& control, int id);

template <class Control> Control* findControl(const QObject& dialog, int id)
{
    return dialog.findChild<Control*>(QString::number(id));
}

} // namespace morvane::framework
