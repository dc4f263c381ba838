/*
 * Shows the score's test score in a multi-line box so the user can edit it. The dialog is parented
 * to an instrument dialog and titled with that instrument's name. The constructor copies the test
 * score into m_testScore and shows it in the box. accept reads the box back and stores it through
 * the instrument dialog's score, while Cancel leaves the score as it was.
 */
#include "window/test_score_dialog.h"

#include "application_title.h"
#include "framework/ui_services_interface.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/utf8_text.h"
#include "framework/widgets/x11_window.h"
#include "score.h"
#include "window/dialog_controls.h"
#include "window/instrument_dialog.h"

#include <QPushButton>

namespace morvane::palvero {

namespace {

using framework::DataExchange;
using framework::ExchangeDirection;

constexpr int OkId = 1;
constexpr int CancelId = 2;
constexpr int TestScoreId = 1050;

} // namespace

// The score is reached through the instrument dialog both here and in accept, so the instrument
// dialog must outlive this one.
CTestScoreDialog::CTestScoreDialog(CInstrumentDialog& instrumentDialog)
    : TemplateDialog("Test Score", 324, 220, &instrumentDialog),
      m_instrumentDialog(instrumentDialog), m_testScore(instrumentDialog.score().testScore())
{
    ControlLayout layout(*this);
    layout.textEdit(TestScoreId, 7, 7, 310, 184);
    auto* cancel = layout.button(CancelId, "Cancel", 207, 199, 52, 14);
    connect(cancel, &QPushButton::clicked, this, &CTestScoreDialog::reject);
    auto* ok = layout.button(OkId, "OK", 265, 199, 52, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CTestScoreDialog::accept);
    layOutControls();

    // Setting the title from the instrument's name can give an empty title, which showEvent
    // handles.
    setWindowTitle(framework::toQString(instrumentDialog.name()));
    DataExchange(*this, ExchangeDirection::ToControls, ApplicationTitle)
        .text(TestScoreId, m_testScore);
}

// The base handling runs first, and only after it does the empty title get its treatment.
void CTestScoreDialog::showEvent(QShowEvent* event)
{
    TemplateDialog::showEvent(event);
    framework::showEmptyTitleAsEmpty(*this);
}

// The edited text is read back first and only then stored, so Cancel, which skips this path, never
// changes the score.
void CTestScoreDialog::accept()
{
    DataExchange(*this, ExchangeDirection::FromControls, ApplicationTitle)
        .text(TestScoreId, m_testScore);
    m_instrumentDialog.score().setTestScore(m_testScore);
    done(framework::IdOk);
}

} // namespace morvane::palvero
