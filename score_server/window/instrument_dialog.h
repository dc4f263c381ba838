// The Instrument definition dialog: the name and the Csound definition of
// one of the score's instruments, with Csound help and a test render.
#pragma once

#include "framework/widgets/data_exchange.h"
#include "framework/widgets/template_dialog.h"

#include <cstdint>
#include <string>

namespace morvane::palvero {

class CScore;

class CInstrumentDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    // Shows instrument `index` of the score (held inside the list).
    CInstrumentDialog(CScore& score, std::int32_t index, QWidget* parent = nullptr);

    CScore& score() const { return m_score; }
    // The name as last exchanged with its box.
    const std::string& name() const { return m_name; }

    // Stores the texts shown into the instrument and ends with OK.
    void accept() override;

private:
    void buildControls();
    // Keeps the index inside the list, then moves the instrument's name and
    // definition between the score and the controls.
    void exchange(framework::ExchangeDirection direction);
    void editTestScore();
    void renderTest();
    void playTest();

    CScore& m_score;
    std::int32_t m_index;
    std::string m_definition;
    std::string m_name;
};

} // namespace morvane::palvero
