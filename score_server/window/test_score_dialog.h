// The Test Score dialog: the score's test score, titled with the name of the
// instrument whose definition dialog opened it.
#pragma once

#include "framework/widgets/template_dialog.h"

#include <string>

namespace morvane::palvero {

class CInstrumentDialog;

class CTestScoreDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    explicit CTestScoreDialog(CInstrumentDialog& instrumentDialog);

    // Stores the text shown into the score's test score and ends with OK.
    void accept() override;

protected:
    // An instrument without a name gives a window without a title.
    void showEvent(QShowEvent* event) override;

private:
    CInstrumentDialog& m_instrumentDialog;
    std::string m_testScore;
};

} // namespace morvane::palvero
