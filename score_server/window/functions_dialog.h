// The Functions dialog: the score's Csound function statements as text.
#pragma once

#include "framework/widgets/template_dialog.h"

#include <string>

namespace morvane::palvero {

class CScore;

class CFunctionsDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    explicit CFunctionsDialog(CScore& score, QWidget* parent = nullptr);

    // Stores the text shown into the score's function statements.
    void accept() override;

private:
    CScore& m_score;
    std::string m_functions;
};

} // namespace morvane::palvero
