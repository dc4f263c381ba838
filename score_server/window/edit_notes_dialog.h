// The Edit notes dialog: steps through the numeric notes one at a time,
// edits each as note text, adds and deletes notes, and edits the special
// notes.
#pragma once

#include "framework/widgets/data_exchange.h"
#include "framework/widgets/template_dialog.h"

#include <cstdint>
#include <string>

namespace morvane::palvero {

class CScore;

class CEditNotesDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    explicit CEditNotesDialog(CScore& score, QWidget* parent = nullptr);

    // Stores the note shown and the special notes, then ends with OK.
    void accept() override;

private:
    enum class Step
    {
        New,
        First,
        Previous,
        Next,
        Last,
        Delete,
    };

    void buildControls();
    // Keeps the index inside the notes, then moves the note shown, the count
    // and the special notes between the score and the controls.
    void exchange(framework::ExchangeDirection direction);
    // Stores what is shown, moves, and shows the result.
    void step(Step step);
    void noteNumberEdited(const QString& text);

    CScore& m_score;
    std::int32_t m_index = 0;
    std::string m_noteText;
    std::int32_t m_count = 0;
    std::string m_specialNotes;
};

} // namespace morvane::palvero
