/*
 * Lets the user edit the score's options: equal temperament, divisions per octave and four file
 * names for MIDI and sound input and output. The constructor copies the score's values into
 * members and pushes them into the controls. exchange moves values between members and controls in
 * either direction, the checkbox by hand and the rest through DataExchange. A Select button fills
 * its member from a file dialog and pushes it back into the controls. accept pulls the controls
 * into the members and writes them to the score only when that succeeds; Cancel writes nothing.
 */
#include "window/score_options_dialog.h"

#include "application_title.h"
#include "framework/ui_services.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/text_fit.h"
#include "score.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"
#include "window/file_filters.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace morvane::palvero {

namespace {

using framework::DataExchange;
using framework::ExchangeDirection;

// These ids tie each control made in buildControls to its lookup in exchange.
constexpr int OkId = 1;
constexpr int CancelId = 2;
constexpr int DivisionsId = 1029;
constexpr int InputSoundfileId = 1030;
constexpr int OutputMidifileId = 1031;
constexpr int OutputSoundfileId = 1032;
constexpr int SelectInputMidifileId = 1033;
constexpr int InputMidifileId = 1034;
constexpr int EqualTemperamentId = 1035;
constexpr int SelectInputSoundfileId = 1036;
constexpr int SelectOutputMidifileId = 1037;
constexpr int SelectOutputSoundfileId = 1038;

// Descriptions and patterns alternate between bars, and a double bar ends the list.
constexpr const char* SoundfileFilter = "Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";

} // namespace

CScoreOptionsDialog::CScoreOptionsDialog(CScore& score, QWidget* parent)
    : TemplateDialog("Score options", 230, 205, parent), m_score(score)
{
    // The controls must exist before exchange looks them up with findControl.
    buildControls();
    m_useEqualTemperament = score.useEqualTemperament() ? 1 : 0;
    m_divisionsPerOctave = score.divisionsPerOctave();
    m_inputMidiFilename = score.inputMidiFilename();
    m_inputSoundFilename = score.inputSoundFilename();
    m_outputMidiFilename = score.outputMidiFilename();
    m_outputSoundFilename = score.outputSoundFilename();
    exchange(ExchangeDirection::ToControls);
}

void CScoreOptionsDialog::buildControls()
{
    ControlLayout layout(*this);
    const struct
    {
        const char* title;
        int selectId;
        int editId;
        bool save;
        const char* filter;
        std::string* field;
    } files[] = {
        {"Input midifile", SelectInputMidifileId, InputMidifileId, false, filters::Midi,
         &m_inputMidiFilename},
        {"Input soundfile", SelectInputSoundfileId, InputSoundfileId, false, SoundfileFilter,
         &m_inputSoundFilename},
        {"Output midifile", SelectOutputMidifileId, OutputMidifileId, true, filters::Midi,
         &m_outputMidiFilename},
        {"Output soundfile", SelectOutputSoundfileId, OutputSoundfileId, true, SoundfileFilter,
         &m_outputSoundFilename},
    };
    // Each file group sits 35 units below the last. Four groups run from 7 to 147, so the
    // divisions group spans 147 to 179, just above the buttons at 184.
    int top = 7;
    for (const auto& file : files) {
        layout.group(file.title, 7, top, 216, 32);
        auto* select = layout.button(file.selectId, "Select", 14, top + 12, 40, 14);
        // The lambda copies the entry, and the entry holds a pointer to the dialog's own member.
        // The local array is gone after buildControls returns, but the click still writes to the
        // dialog's member.
        connect(select, &QPushButton::clicked, this,
                [this, file] { selectFile(file.save, file.filter, *file.field); });
        layout.lineEdit(file.editId, 60, top + 13, 156, 12);
        top += 35;
    }
    layout.group("Divisions per octave", 7, top, 216, 32);
    auto* divisions = layout.lineEdit(DivisionsId, 14, top + 13, 98, 12);
    framework::reserveTextWidth(*divisions, framework::WidestNumberText);
    auto* equal =
        layout.checkBox(EqualTemperamentId, "Use equal temperament", 116, top + 13, 102, 12);
    // Right to left puts the box to the right of its text.
    equal->setLayoutDirection(Qt::RightToLeft);

    auto* cancel = layout.button(CancelId, "Cancel", 113, 184, 50, 14);
    connect(cancel, &QPushButton::clicked, this, &CScoreOptionsDialog::reject);
    auto* ok = layout.button(OkId, "OK", 173, 184, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CScoreOptionsDialog::accept);
    layOutControls();
}

bool CScoreOptionsDialog::exchange(ExchangeDirection direction)
{
    // The checkbox is exchanged by hand, as 0 or 1 in an int member, and the other fields go
    // through DataExchange.
    auto* equal = findControl<QCheckBox>(*this, EqualTemperamentId);
    if (direction == ExchangeDirection::ToControls)
        equal->setChecked(m_useEqualTemperament != 0);
    else
        m_useEqualTemperament = equal->isChecked() ? 1 : 0;
    DataExchange exchange(*this, direction, ApplicationTitle);
    exchange.number(DivisionsId, m_divisionsPerOctave)
        .text(InputMidifileId, m_inputMidiFilename)
        .text(InputSoundfileId, m_inputSoundFilename)
        .text(OutputMidifileId, m_outputMidiFilename)
        .text(OutputSoundfileId, m_outputSoundFilename);
    // Gives false when DataExchange reports a failure.
    return !exchange.failed();
}

void CScoreOptionsDialog::selectFile(bool save, const char* filter, std::string& field)
{
    framework::FileDialogRequest request;
    request.save = save;
    request.filter = filter;
    // This dialog has no default extension and no initial name.
    const std::optional<std::string> path = framework::uiServices().fileDialog(request);
    if (!path || path->empty())
        return;
    field = *path;
    // Every member is pushed back into the controls, the new path with them.
    exchange(ExchangeDirection::ToControls);
}

void CScoreOptionsDialog::accept()
{
    // After a failed exchange the dialog stays open and the score is left unchanged.
    if (!exchange(ExchangeDirection::FromControls))
        return;
    m_score.setUseEqualTemperament(m_useEqualTemperament != 0);
    m_score.setDivisionsPerOctave(m_divisionsPerOctave);
    m_score.setInputMidiFilename(m_inputMidiFilename);
    m_score.setInputSoundFilename(m_inputSoundFilename);
    m_score.setOutputMidiFilename(m_outputMidiFilename);
    m_score.setOutputSoundFilename(m_outputSoundFilename);
    // Ends the dialog with IdOk once the score has been updated.
    done(framework::IdOk);
}

void openScoreOptionsDialog(CScore& score, QWidget& window)
{
    // accept has already written to the score, so runModal's result is not needed.
    CScoreOptionsDialog dialog(score, &window);
    framework::runModal(dialog);
}

} // namespace morvane::palvero
