// The Note scale dialog: the actual extent of the notes beside the target
// extent, which it edits, with the two rescaling operations.
#pragma once

#include "framework/widgets/template_dialog.h"
#include "model/note.h"

#include <array>

namespace morvane::palvero {

class CScore;

class CNoteScaleDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    // Fills the controls from the score's scale records, then computes the
    // actual extent anew without showing it yet.
    CNoteScaleDialog(CScore& score, QWidget* parent = nullptr);

    // Takes the controls in and ends with OK when every target box holds a number.
    void accept() override;

private:
    using Values = std::array<double, CNote::DimensionCount>;

    void buildControls();
    void fillControls();
    // Writes the target into the score only when every target box holds a
    // number; otherwise reports the first bad box and returns false.
    bool takeControlsIn();
    void scaleTargetToActual();
    void scaleActualToTarget();

    CScore& m_score;
    Values m_actualMinimum{};
    Values m_actualRange{};
    Values m_targetMinimum{};
    Values m_targetRange{};
};

} // namespace morvane::palvero
