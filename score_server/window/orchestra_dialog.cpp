/*
 * A dialog that keeps three list boxes in step with the score: the instruments sorted by name, the
 * arrangement of instrument names by slot, and a narrow list of slot numbers that scrolls and
 * selects with the arrangement. Each button or double-click edits the score's data directly, then
 * calls fillLists, which rebuilds all three lists and so clears every selection. Each command
 * afterwards restores a selection through selectSlot or selectInstrument. Both of those, and
 * fillLists, block the lists' signals, so the arrangement's selection handler runs only for the
 * user's clicks.
 */
#include "window/orchestra_dialog.h"

#include "framework/number_text.h"
#include "framework/ui_services_interface.h"
#include "framework/widgets/kept_text.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/utf8_text.h"
#include "score.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"
#include "window/instrument_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace morvane::palvero {

namespace {

constexpr int CloseId = 1;
constexpr int InstrumentListId = 1015;
constexpr int ArrangementListId = 1016;
constexpr int AddToArrangementId = 1017;
constexpr int RemoveFromArrangementId = 1018;
constexpr int UpId = 1019;
constexpr int DownId = 1020;
constexpr int NewInstrumentId = 1021;
constexpr int DeleteInstrumentId = 1022;
constexpr int EditInstrumentId = 1023;
constexpr int NumbersListId = 1042;

// Slot numbers are padded on the left to this many characters so they line up on the right. For
// example, 7 becomes "   7" and 12 becomes "  12"; longer numbers stay as they are.
constexpr int NumberWidth = 4;

int selectedRow(const QListWidget& list)
{
    const QList<QListWidgetItem*> selected = list.selectedItems();
    // -1 when nothing is selected, otherwise the row of the first selected item.
    return selected.isEmpty() ? -1 : list.row(selected.front());
}

// Names in the order a sorted list box keeps them: as shown, ignoring case,
// and in list order among names that compare equal.
std::vector<std::string> sortedNames(const std::vector<CInstrument>& instruments)
{
    // Each pair keeps the displayed text, used for comparing, beside the original name, which is
    // what is returned.
    std::vector<std::pair<QString, std::string>> names;
    for (const CInstrument& instrument : instruments)
        names.emplace_back(framework::toQString(instrument.name), instrument.name);
    // A stable sort keeps names that differ only in case, such as "Flute" and "flute", in their
    // score order.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    std::vector<std::string> sorted;
    for (auto& name : names)
        sorted.push_back(std::move(name.second));
    return sorted;
}

std::string slotNumberText(std::size_t number)
{
    std::string text = framework::formatInteger(static_cast<long long>(number));
    if (text.size() < NumberWidth)
        text.insert(0, NumberWidth - text.size(), ' ');
    return text;
}

} // namespace

COrchestraDialog::COrchestraDialog(CScore& score, QWidget* parent)
    : TemplateDialog("Orchestra", 389, 230, parent), m_score(score)
{
    buildControls();
    fillLists();
}

void COrchestraDialog::buildControls()
{
    ControlLayout layout(*this);
    layout.group("Instruments", 7, 7, 180, 196);
    m_instruments = layout.list(InstrumentListId, 14, 20, 166, 156);
    connect(m_instruments, &QListWidget::itemDoubleClicked, this,
            &COrchestraDialog::addToArrangement);
    const struct
    {
        int id;
        const char* text;
        int left;
        void (COrchestraDialog::*command)();
    } instrumentButtons[] = {
        {NewInstrumentId, "Add", 14, &COrchestraDialog::newInstrument},
        {DeleteInstrumentId, "Delete", 72, &COrchestraDialog::deleteInstrument},
        {EditInstrumentId, "Edit", 130, &COrchestraDialog::editInstrument},
    };
    for (const auto& entry : instrumentButtons)
        connect(layout.button(entry.id, entry.text, entry.left, 182, 50, 14), &QPushButton::clicked,
                this, entry.command);

    layout.group("Arrangement", 195, 7, 187, 196);
    m_numbers = layout.list(NumbersListId, 202, 20, 28, 156);
    // The numbers take focus only when clicked and show no scroll bar of their own; their
    // scrolling follows the arrangement's scroll bar below, so each number stays beside its slot.
    m_numbers->setFocusPolicy(Qt::ClickFocus);
    m_numbers->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_arrangement = layout.list(ArrangementListId, 232, 20, 143, 156);
    connect(m_arrangement, &QListWidget::itemDoubleClicked, this,
            &COrchestraDialog::removeFromArrangement);
    // Only the user's choices reach here: the dialog's own selections block
    // the list's signals.
    connect(m_arrangement, &QListWidget::itemSelectionChanged, this, [this] {
        // The blocker keeps this programmatic selection from emitting signals of its own.
        const QSignalBlocker blockNumbers(m_numbers);
        m_numbers->setCurrentRow(selectedRow(*m_arrangement));
    });
    connect(m_arrangement->verticalScrollBar(), &QScrollBar::valueChanged,
            m_numbers->verticalScrollBar(), &QScrollBar::setValue);
    const struct
    {
        int id;
        const char* text;
        int left;
        void (COrchestraDialog::*command)();
    } arrangementButtons[] = {
        {AddToArrangementId, "Add", 202, &COrchestraDialog::addToArrangement},
        {RemoveFromArrangementId, "Delete", 246, &COrchestraDialog::removeFromArrangement},
        {UpId, "Up", 290, &COrchestraDialog::moveUp},
        {DownId, "Down", 334, &COrchestraDialog::moveDown},
    };
    for (const auto& entry : arrangementButtons)
        connect(layout.button(entry.id, entry.text, entry.left, 182, 40, 14), &QPushButton::clicked,
                this, entry.command);

    auto* close = layout.button(CloseId, "Close", 332, 209, 50, 14);
    close->setDefault(true);
    // Close ends the dialog with IdOk; every change is already in the score.
    connect(close, &QPushButton::clicked, this, [this] { done(framework::IdOk); });
    layOutControls();
}

void COrchestraDialog::fillLists()
{
    const ScoreData& data = m_score.data();
    // Without these blockers, clearing and refilling the lists would run the selection handler on
    // rows that are being replaced.
    const QSignalBlocker blockInstruments(m_instruments);
    const QSignalBlocker blockArrangement(m_arrangement);
    const QSignalBlocker blockNumbers(m_numbers);
    m_instruments->clear();
    for (const std::string& name : sortedNames(data.instruments))
        framework::addKeptItem(*m_instruments, name);
    m_arrangement->clear();
    m_numbers->clear();
    for (std::size_t slot = 0; slot < data.arrangement.size(); ++slot) {
        framework::addKeptItem(*m_arrangement, data.arrangement[slot]);
        // Slots are shown counting from 1, so slot 0 shows "   1".
        m_numbers->addItem(framework::toQString(slotNumberText(slot + 1)));
    }
}

void COrchestraDialog::selectSlot(int slot)
{
    const QSignalBlocker blockArrangement(m_arrangement);
    const QSignalBlocker blockNumbers(m_numbers);
    m_arrangement->setCurrentRow(slot);
    m_numbers->setCurrentRow(slot);
}

void COrchestraDialog::selectInstrument(int position)
{
    const QSignalBlocker blockInstruments(m_instruments);
    m_instruments->setCurrentRow(position);
}

void COrchestraDialog::addToArrangement()
{
    // The row is kept in m_selectedInstrument, which newInstrument and editInstrument reselect
    // after their refill.
    m_selectedInstrument = selectedRow(*m_instruments);
    if (m_selectedInstrument < 0)
        return;
    // The name comes from the text kept with the item, not its display; an empty name is not
    // added.
    const std::string name = framework::keptText(*m_instruments->item(m_selectedInstrument));
    if (name.empty())
        return;
    std::vector<std::string>& arrangement = m_score.data().arrangement;
    // With no slot selected the instrument is inserted at slot 0. The min clamps the position to
    // the end. For example, with 3 slots and slot 2 selected, the new name takes slot 2, the old
    // one moves to 3, and slot 2 is then selected.
    m_selectedSlot = std::max(selectedRow(*m_arrangement), 0);
    const auto slot = std::min(static_cast<std::size_t>(m_selectedSlot), arrangement.size());
    arrangement.insert(arrangement.begin() + static_cast<std::ptrdiff_t>(slot), name);
    fillLists();
    selectSlot(m_selectedSlot);
}

void COrchestraDialog::removeFromArrangement()
{
    m_selectedSlot = selectedRow(*m_arrangement);
    if (m_selectedSlot < 0)
        return;
    std::vector<std::string>& arrangement = m_score.data().arrangement;
    // After removal nothing stays selected, since fillLists clears the selections.
    if (static_cast<std::size_t>(m_selectedSlot) < arrangement.size())
        arrangement.erase(arrangement.begin() + m_selectedSlot);
    fillLists();
}

void COrchestraDialog::moveUp()
{
    std::vector<std::string>& arrangement = m_score.data().arrangement;
    const int slot = selectedRow(*m_arrangement);
    // The top slot, or no selection, cannot move up. Slot 3 swaps with slot 2, and the selection
    // follows it to 2.
    if (slot < 1 || static_cast<std::size_t>(slot) >= arrangement.size())
        return;
    m_selectedSlot = slot;
    std::swap(arrangement[std::size_t(slot) - 1], arrangement[std::size_t(slot)]);
    fillLists();
    selectSlot(slot - 1);
}

void COrchestraDialog::moveDown()
{
    std::vector<std::string>& arrangement = m_score.data().arrangement;
    const int slot = selectedRow(*m_arrangement);
    // The last slot, or no selection, cannot move down; slot + 1 must still be inside the
    // arrangement.
    if (slot < 0 || static_cast<std::size_t>(slot) + 1 >= arrangement.size())
        return;
    m_selectedSlot = slot;
    std::swap(arrangement[std::size_t(slot)], arrangement[std::size_t(slot) + 1]);
    fillLists();
    selectSlot(slot + 1);
}

void COrchestraDialog::newInstrument()
{
    // The count grows by one before the instrument dialog opens, so the dialog edits the new last
    // index.
    m_score.setInstrumentCount(m_score.instrumentCount() + 1);
    CInstrumentDialog dialog(m_score, m_score.instrumentCount() - 1, this);
    framework::runModal(dialog);
    fillLists();
    // Reselects by row position, not by name. The sorted list may now show a different name in
    // that row; the initial value is row 0.
    selectInstrument(m_selectedInstrument);
}

std::int32_t COrchestraDialog::selectedInstrumentIndex()
{
    m_selectedInstrument = selectedRow(*m_instruments);
    if (m_selectedInstrument < 0)
        return -1;
    // The list is sorted by name, so its row differs from the score's index; the index is looked
    // up by the kept name.
    return m_score.instrumentNumber(
        framework::keptText(*m_instruments->item(m_selectedInstrument)));
}

void COrchestraDialog::editInstrument()
{
    const std::int32_t index = selectedInstrumentIndex();
    if (index < 0)
        return;
    CInstrumentDialog dialog(m_score, index, this);
    framework::runModal(dialog);
    fillLists();
    selectInstrument(m_selectedInstrument);
}

void COrchestraDialog::deleteInstrument()
{
    const std::int32_t index = selectedInstrumentIndex();
    if (index < 0)
        return;
    std::vector<CInstrument>& instruments = m_score.data().instruments;
    // Erases by the score's index found above; the arrangement's names are left as they are by
    // this code.
    instruments.erase(instruments.begin() + index);
    fillLists();
    selectInstrument(m_selectedInstrument);
}

void openOrchestraDialog(CScore& score, QWidget& window)
{
    // The dialog lives on the stack; runModal returns only once it has closed.
    COrchestraDialog dialog(score, &window);
    framework::runModal(dialog);
}

} // namespace morvane::palvero
