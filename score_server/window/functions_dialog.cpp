/*
 * Shows the score's function statements in a single box of several lines and writes the edited
 * text back on OK. The constructor copies the text from the score, builds and lays out the
 * controls, and only then fills the box. accept reads the box back into that copy and hands it to
 * the score before closing with OK.
 */
#include "window/functions_dialog.h"

#include "application_title.h"
#include "framework/ui_services.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/modal_runner.h"
#include "score.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"

#include <QPushButton>

namespace morvane::palvero {

namespace {

using framework::DataExchange;
using framework::ExchangeDirection;

constexpr int FunctionsId = 1002;
constexpr int OkId = 1;
constexpr int CancelId = 2;
constexpr int HelpId = 3;

} // namespace

CFunctionsDialog::CFunctionsDialog(CScore& score, QWidget* parent)
    : TemplateDialog("Functions", 284, 240, parent), m_score(score), m_functions(score.functions())
{
    ControlLayout layout(*this);
    layout.textEdit(FunctionsId, 7, 7, 270, 204);
    auto* help = layout.button(HelpId, "Csound help", 7, 219, 60, 14);
    connect(help, &QPushButton::clicked, this, [] { showCsoundHelp(); });
    auto* cancel = layout.button(CancelId, "Cancel", 161, 219, 55, 14);
    connect(cancel, &QPushButton::clicked, this, &CFunctionsDialog::reject);
    auto* ok = layout.button(OkId, "OK", 222, 219, 55, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CFunctionsDialog::accept);
    layOutControls();

    // Fills the box only after layOutControls, once the control with FunctionsId exists.
    DataExchange(*this, ExchangeDirection::ToControls, ApplicationTitle)
        .text(FunctionsId, m_functions);
}

void CFunctionsDialog::accept()
{
    DataExchange(*this, ExchangeDirection::FromControls, ApplicationTitle)
        .text(FunctionsId, m_functions);
    // The score changes only here; Cancel runs reject and leaves it untouched.
    m_score.setFunctions(m_functions);
    done(framework::IdOk);
}

void openFunctionsDialog(CScore& score, QWidget& window)
{
    CFunctionsDialog dialog(score, &window);
    framework::runModal(dialog);
}

} // namespace morvane::palvero
