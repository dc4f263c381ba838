/*
 * Lets the user page through the score's numeric notes one at a time, edit the text of the note
 * shown, add and delete notes, and edit the special notes. Every path goes through exchange, which
 * clamps m_index to the notes and then copies the shown note, the count and the special notes
 * between the score and the boxes by way of the member copies. Each navigation button first stores
 * what is shown, then moves the index, then shows the result; typing a note number jumps straight
 * there. The score is changed in place at every step, so notes stored while stepping stay in it
 * however the dialog ends.
 */
#include "window/edit_notes_dialog.h"

#include "application_title.h"
#include "framework/number_text.h"
#include "framework/ui_services.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/text_fit.h"
#include "framework/widgets/utf8_text.h"
#include "score.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <optional>

namespace morvane::palvero {

namespace {

using framework::DataExchange;
using framework::ExchangeDirection;

constexpr int CloseId = 1;
constexpr int NoteTextId = 1003;
constexpr int SpecialNotesId = 1004;
constexpr int NewId = 1006;
constexpr int FirstId = 1007;
constexpr int PreviousId = 1008;
constexpr int NextId = 1009;
constexpr int LastId = 1010;
constexpr int DeleteId = 1011;
constexpr int UpdateId = 1014;
constexpr int NoteNumberId = 1038;
constexpr int CountId = 1039;
constexpr int HelpId = 1048;

} // namespace

CEditNotesDialog::CEditNotesDialog(CScore& score, QWidget* parent)
    : TemplateDialog("Edit notes", 284, 215, parent), m_score(score)
{
    buildControls();
    exchange(ExchangeDirection::ToControls);
}

void CEditNotesDialog::buildControls()
{
    ControlLayout layout(*this);
    layout.group("Standard numeric notes (can be rescaled)", 7, 7, 270, 32);
    layout.lineEdit(NoteTextId, 14, 19, 256, 12);

    layout.group(QString(), 7, 43, 270, 43);
    const struct
    {
        int id;
        const char* text;
        Step step;
    } steps[] = {
        {NewId, "New", Step::New},
        {FirstId, "First", Step::First},
        {PreviousId, "Previous", Step::Previous},
        {NextId, "Next", Step::Next},
        {LastId, "Last", Step::Last},
        {DeleteId, "Delete", Step::Delete},
    };
    int left = 12;
    for (const auto& entry : steps) {
        auto* button = layout.button(entry.id, entry.text, left, 49, 40, 14);
        connect(button, &QPushButton::clicked, this,
                [this, step = entry.step] { this->step(step); });
        // Each button is 40 units wide with a 4-unit gap, so they start at 12, 56, 100, 144, 188
        // and 232, and the last ends at 272, inside the group's right edge at 277.
        left += 44;
    }
    layout.label("Note", 12, 69, 20, 8);
    auto* noteNumber = layout.lineEdit(NoteNumberId, 34, 67, 54, 12);
    framework::reserveTextWidth(*noteNumber, framework::WidestInt32Text);
    connect(noteNumber, &QLineEdit::textEdited, this, &CEditNotesDialog::noteNumberEdited);
    layout.label("of", 92, 69, 10, 8);
    auto* count = layout.lineEdit(CountId, 104, 67, 54, 12);
    count->setReadOnly(true);
    count->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), count));
    framework::reserveTextWidth(*count, framework::WidestInt32Text);
    layout.button(UpdateId, "Update", 164, 66, 40, 14);

    layout.group("Special notes (never rescaled)", 7, 90, 270, 100);
    auto* specialNotes = layout.textEdit(SpecialNotesId, 14, 102, 256, 82);

    auto* help = layout.button(HelpId, "Csound &help", 7, 195, 60, 14);
    connect(help, &QPushButton::clicked, this, [] { showCsoundHelp(); });
    auto* close = layout.button(CloseId, "&Close", 222, 195, 55, 14);
    // Close is the default button and runs accept, so closing stores the shown note and the
    // special notes.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &CEditNotesDialog::accept);
    returnPressesDefaultButton(*specialNotes);
    layOutControls();
}

void CEditNotesDialog::exchange(ExchangeDirection direction)
{
    m_count = m_score.noteCount();
    // Example: with 5 notes an index of 7 becomes 4 and -3 becomes 0; with no notes the second
    // clamp gives -1, so showsNote is false and no note is read or written.
    if (m_index < 0)
        m_index = 0;
    if (m_index > m_count - 1)
        m_index = m_count - 1;
    const bool showsNote = m_index >= 0 && m_index < m_count;
    auto& notes = m_score.data().notes;

    if (direction == ExchangeDirection::ToControls) {
        m_specialNotes = m_score.specialNotes();
        if (showsNote)
            m_noteText = notes[static_cast<std::size_t>(m_index)].text();
        // Shows the one-based number; widening to qint64 keeps m_index + 1 from overflowing, and
        // an index of -1 shows 0.
        findControl<QLineEdit>(*this, NoteNumberId)
            ->setText(QString::number(static_cast<qint64>(m_index) + 1));
    }
    DataExchange(*this, direction, ApplicationTitle)
        .text(NoteTextId, m_noteText)
        .integer(CountId, m_count)
        .text(SpecialNotesId, m_specialNotes);
    if (direction == ExchangeDirection::FromControls) {
        m_score.setSpecialNotes(m_specialNotes);
        if (showsNote)
            notes[static_cast<std::size_t>(m_index)].setText(m_noteText);
    }
}

void CEditNotesDialog::step(Step step)
{
    // Stores the boxes under the current index before it moves, or the edits to the shown note
    // would be lost.
    exchange(ExchangeDirection::FromControls);
    switch (step) {
    case Step::New:
        m_score.data().notes.emplace_back();
        m_index = m_score.noteCount() - 1;
        break;
    case Step::First:
        m_index = 0;
        break;
    case Step::Previous:
        // Previous at the first note gives -1 and Next at the last gives the count; the closing
        // exchange clamps both back into range.
        m_index = m_index - 1;
        break;
    case Step::Next:
        m_index = m_index + 1;
        break;
    case Step::Last:
        m_index = m_score.noteCount() - 1;
        break;
    case Step::Delete: {
        auto& notes = m_score.data().notes;
        // The index is left as it was, so the following note moves into view, or the new last note
        // when the last one was deleted.
        if (m_index >= 0 && static_cast<std::size_t>(m_index) < notes.size())
            notes.erase(notes.begin() + m_index);
        break;
    }
    }
    exchange(ExchangeDirection::ToControls);
}

void CEditNotesDialog::noteNumberEdited(const QString& text)
{
    const std::optional<std::int32_t> number = framework::parseInt32(framework::fromQString(text));
    // Text that is not a number, or is 0 or negative, gives -1, which exchange clamps to the first
    // note; typing 7 with 5 notes gives index 6, then 4, and the box is rewritten to 5. setText
    // does not emit textEdited, so that rewrite does not call back here.
    m_index = number && *number > 0 ? *number - 1 : -1;
    exchange(ExchangeDirection::ToControls);
}

void CEditNotesDialog::accept()
{
    exchange(ExchangeDirection::FromControls);
    done(framework::IdOk);
}

void openEditNotesDialog(CScore& score, QWidget& window)
{
    CEditNotesDialog dialog(score, &window);
    framework::runModal(dialog);
}

} // namespace morvane::palvero
