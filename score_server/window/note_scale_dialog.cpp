/*
 * Shows, for each note dimension, a target minimum and range that the user edits beside an actual
 * minimum and range that are read-only, and runs the score's two scale operations between them.
 * fillControls copies all four records from the score into the member arrays and then into every
 * box. takeControlsIn reads the target boxes back and stores them in the score only when all of
 * them parse. Each scale button takes the target in, calls the score, then refills every box; OK
 * closes only once the target is taken in, and Cancel keeps whatever the scale buttons already
 * stored.
 */
#include "window/note_scale_dialog.h"

#include "application_title.h"
#include "framework/ui_services_interface.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/text_fit.h"
#include "score.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"

#include <QLineEdit>
#include <QPushButton>

namespace morvane::palvero {

namespace {

using framework::DataExchange;
using framework::ExchangeDirection;

constexpr std::size_t Dimensions = CNote::DimensionCount;

// Control ids by dimension: instrument, start, length, octave, decibels, pan.
constexpr std::array<int, Dimensions> TargetMinimumIds{1029, 1030, 1031, 1032, 1033, 1044};
constexpr std::array<int, Dimensions> TargetRangeIds{1039, 1040, 1041, 1042, 1043, 1046};
constexpr std::array<int, Dimensions> ActualMinimumIds{1047, 1048, 1049, 1050, 1051, 1062};
constexpr std::array<int, Dimensions> ActualRangeIds{1057, 1058, 1059, 1060, 1061, 1064};
constexpr std::array<const char*, Dimensions> RowLabels{"Instrument", "Start",    "Duration",
                                                        "Octave",     "Decibels", "Pan"};

constexpr int ScaleTargetToActualId = 3;
constexpr int ScaleActualToTargetId = 4;
constexpr int OkId = 1;
constexpr int CancelId = 2;

// Template layout, in dialog units. Every box is wide enough for any number
// written with 15 significant digits, which widens the template.
constexpr int TemplateWidth = 489;
constexpr int TemplateHeight = 190;
// Row d's boxes sit at 34 + 18 * d, which is 34, 52, 70, 88, 106 and 124 for rows 0 to 5; the last
// row ends at 136, inside the groups that start at 7 and are 135 high.
constexpr int FirstRowTop = 34;
constexpr int RowPitch = 18;
constexpr int EditWidth = 98;
constexpr int EditHeight = 12;
constexpr int GroupWidth = 212;

// Describes one of the two column groups, so that a single loop builds both of them.
struct ColumnGroup
{
    const char* title;
    int left;
    const std::array<int, Dimensions>* minimumIds;
    const std::array<int, Dimensions>* rangeIds;
    bool readOnly;
};

} // namespace

CNoteScaleDialog::CNoteScaleDialog(CScore& score, QWidget* parent)
    : TemplateDialog("Note scale", TemplateWidth, TemplateHeight, parent), m_score(score)
{
    buildControls();
    fillControls();
    m_score.scaleFindActual();
}

void CNoteScaleDialog::buildControls()
{
    ControlLayout layout(*this);
    for (std::size_t d = 0; d < Dimensions; ++d)
        layout.label(RowLabels[d], 7, FirstRowTop + 2 + RowPitch * int(d), 42, 8);

    const ColumnGroup groups[] = {
        {"Target", 52, &TargetMinimumIds, &TargetRangeIds, false},
        {"Actual", 270, &ActualMinimumIds, &ActualRangeIds, true},
    };
    for (const ColumnGroup& group : groups) {
        layout.group(group.title, group.left, 7, GroupWidth, 135);
        const int minimumLeft = group.left + 6;
        // For the target group at 52 the minimum boxes start at 58 and the range boxes at 160,
        // ending at 258, inside the group's right edge at 264; the actual group at 270 gives 276
        // and 378.
        const int rangeLeft = minimumLeft + EditWidth + 4;
        layout.label("Minimum", minimumLeft, 21, EditWidth, 8);
        layout.label("Range", rangeLeft, 21, EditWidth, 8);
        for (std::size_t d = 0; d < Dimensions; ++d) {
            const int top = FirstRowTop + RowPitch * int(d);
            for (const auto& [ids, left] :
                 {std::pair{group.minimumIds, minimumLeft}, std::pair{group.rangeIds, rangeLeft}}) {
                auto* edit = layout.lineEdit((*ids)[d], left, top, EditWidth, EditHeight);
                edit->setReadOnly(group.readOnly);
                framework::reserveTextWidth(*edit, framework::WidestNumberText);
            }
        }
    }

    auto* toActual =
        layout.button(ScaleTargetToActualId, "Scale target to actual", 52, 148, 100, 14);
    connect(toActual, &QPushButton::clicked, this, [this] { scaleTargetToActual(); });
    auto* toTarget =
        layout.button(ScaleActualToTargetId, "Scale actual to target", 270, 148, 100, 14);
    connect(toTarget, &QPushButton::clicked, this, [this] { scaleActualToTarget(); });

    auto* ok = layout.button(OkId, "OK", 376, 170, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CNoteScaleDialog::accept);
    auto* cancel = layout.button(CancelId, "Cancel", 432, 170, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CNoteScaleDialog::reject);
    layOutControls();
}

void CNoteScaleDialog::fillControls()
{
    const ScoreData& data = m_score.data();
    for (std::size_t d = 0; d < Dimensions; ++d) {
        const auto index = static_cast<std::int64_t>(d);
        // pField(d) gives dimension d of each record, so index d lines up with the id arrays.
        m_actualMinimum[d] = data.actualMinimum.pField(index);
        m_actualRange[d] = data.actualRange.pField(index);
        m_targetMinimum[d] = data.targetMinimum.pField(index);
        m_targetRange[d] = data.targetRange.pField(index);
    }
    DataExchange exchange(*this, ExchangeDirection::ToControls, ApplicationTitle);
    for (std::size_t d = 0; d < Dimensions; ++d)
        exchange.number(TargetMinimumIds[d], m_targetMinimum[d])
            .number(TargetRangeIds[d], m_targetRange[d])
            .number(ActualMinimumIds[d], m_actualMinimum[d])
            .number(ActualRangeIds[d], m_actualRange[d]);
}

bool CNoteScaleDialog::takeControlsIn()
{
    // The actual boxes are read-only and never written back, so only the
    // target boxes are checked: a value the user cannot edit never blocks OK.
    DataExchange exchange(*this, ExchangeDirection::FromControls, ApplicationTitle);
    for (std::size_t d = 0; d < Dimensions; ++d)
        exchange.number(TargetMinimumIds[d], m_targetMinimum[d])
            .number(TargetRangeIds[d], m_targetRange[d]);
    // Nothing is stored unless every target box parsed, so the score never receives a partial
    // target.
    if (exchange.failed())
        return false;
    ScoreData& data = m_score.data();
    for (std::size_t d = 0; d < Dimensions; ++d) {
        const auto index = static_cast<std::int64_t>(d);
        data.targetMinimum.setPField(index, m_targetMinimum[d]);
        data.targetRange.setPField(index, m_targetRange[d]);
    }
    return true;
}

void CNoteScaleDialog::scaleTargetToActual()
{
    if (!takeControlsIn())
        return;
    m_score.scaleTargetToActual();
    // Refills every box, so both columns show the score as it is after scaling.
    fillControls();
}

void CNoteScaleDialog::scaleActualToTarget()
{
    // A target that could not be taken in is never used: the notes would be
    // rescaled to values the user no longer sees.
    if (!takeControlsIn())
        return;
    m_score.scaleActualToTarget();
    fillControls();
}

void CNoteScaleDialog::accept()
{
    // When a target box fails to parse, the dialog stays open.
    if (takeControlsIn())
        done(framework::IdOk);
}

void openNoteScaleDialog(CScore& score, QWidget& window)
{
    CNoteScaleDialog dialog(score, &window);
    framework::runModal(dialog);
}

} // namespace morvane::palvero
