/*
 * Edits the name and the Csound definition of one of the score's instruments, with buttons for
 * Csound help, a test render, playing the rendered file and editing the test score. exchange
 * clamps the index into the instrument list and moves the name and the definition between the
 * score and the boxes by way of m_name and m_definition. accept, the render and the test score
 * editor each store the boxes into the score first, so they work on the current texts. Cancel
 * stores nothing, but texts already stored by a test action stay in the score.
 */
#include "window/instrument_dialog.h"

#include "application_title.h"
#include "framework/ui_services.h"
#include "framework/widgets/modal_runner.h"
#include "score.h"
#include "window/dialog_controls.h"
#include "window/instrument_test_render.h"
#include "window/test_score_dialog.h"

#include <QPushButton>

namespace morvane::palvero {

namespace {

using framework::DataExchange;
using framework::ExchangeDirection;

constexpr int OkId = 1;
constexpr int CancelId = 2;
constexpr int DefinitionId = 1002;
constexpr int NameId = 1004;
constexpr int HelpId = 1048;
constexpr int EditTestScoreId = 1049;
constexpr int RenderId = 1055;
constexpr int PlayId = 1056;

} // namespace

CInstrumentDialog::CInstrumentDialog(CScore& score, std::int32_t index, QWidget* parent)
    : TemplateDialog("Instrument definition", 394, 275, parent), m_score(score), m_index(index)
{
    buildControls();
    exchange(ExchangeDirection::ToControls);
}

void CInstrumentDialog::buildControls()
{
    ControlLayout layout(*this);
    layout.group("Instrument name", 7, 7, 380, 32);
    layout.lineEdit(NameId, 14, 19, 366, 12);
    layout.group(QString(), 7, 42, 380, 192);
    layout.textEdit(DefinitionId, 14, 48, 366, 180);

    auto* help = layout.button(HelpId, "Csound help", 7, 250, 60, 14);
    connect(help, &QPushButton::clicked, this, [] { showCsoundHelp(); });
    layout.group("Test score", 74, 238, 180, 32);
    auto* render = layout.button(RenderId, "Render", 80, 250, 52, 14);
    connect(render, &QPushButton::clicked, this, &CInstrumentDialog::renderTest);
    auto* play = layout.button(PlayId, "Play", 138, 250, 52, 14);
    connect(play, &QPushButton::clicked, this, &CInstrumentDialog::playTest);
    auto* edit = layout.button(EditTestScoreId, "Edit", 196, 250, 52, 14);
    connect(edit, &QPushButton::clicked, this, &CInstrumentDialog::editTestScore);

    auto* cancel = layout.button(CancelId, "Cancel", 277, 250, 52, 14);
    connect(cancel, &QPushButton::clicked, this, &CInstrumentDialog::reject);
    auto* ok = layout.button(OkId, "OK", 335, 250, 52, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CInstrumentDialog::accept);
    layOutControls();
}

void CInstrumentDialog::exchange(ExchangeDirection direction)
{
    const std::int32_t count = m_score.instrumentCount();
    if (m_index < 0)
        m_index = 0;
    // Example: index 5 with 3 instruments becomes 2; with no instruments it becomes -1, so
    // showsInstrument is false, the boxes get whatever m_name and m_definition hold, and nothing
    // is written back.
    if (m_index > count - 1)
        m_index = count - 1;
    auto& instruments = m_score.data().instruments;
    const bool showsInstrument = m_index >= 0 && m_index < count;

    if (direction == ExchangeDirection::ToControls && showsInstrument) {
        const CInstrument& instrument = instruments[static_cast<std::size_t>(m_index)];
        m_definition = instrument.definition;
        m_name = instrument.name;
    }
    DataExchange(*this, direction, ApplicationTitle)
        .text(DefinitionId, m_definition)
        .text(NameId, m_name);
    if (direction == ExchangeDirection::FromControls && showsInstrument) {
        CInstrument& instrument = instruments[static_cast<std::size_t>(m_index)];
        instrument.definition = m_definition;
        instrument.name = m_name;
    }
}

void CInstrumentDialog::accept()
{
    exchange(ExchangeDirection::FromControls);
    done(framework::IdOk);
}

void CInstrumentDialog::editTestScore()
{
    exchange(ExchangeDirection::FromControls);
    // The test score dialog is given this dialog, through which it can reach score() and name().
    CTestScoreDialog dialog(*this);
    framework::runModal(dialog);
}

void CInstrumentDialog::renderTest()
{
    exchange(ExchangeDirection::FromControls);
    // Renders from m_definition, the box text just read, even when no instrument is shown.
    renderInstrumentTest(m_score.data(), m_definition);
}

void CInstrumentDialog::playTest()
{
    // Asks the shell to open the sound file left by the last test render; it renders nothing
    // itself.
    framework::uiServices().shellExecute("open", TestSoundFile, ApplicationTitle);
}

} // namespace morvane::palvero
