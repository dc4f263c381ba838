/*
 * Runs Brevok's main window, which edits one shared document. m_shown mirrors what the boxes show.
 * reload copies the document's values into m_shown and then into the boxes, and takeControls does
 * the reverse, writing only the rule and set type at the current indexes. Every button and menu
 * item goes through runCommand, which drops commands while Iterate runs and reports any exception
 * in a message box. Iterate saves the document first, runs under a wait cursor while events are
 * pumped, saves again and then shows the score.
 */
#include "brevok_dialog.h"

#include "about_dialog.h"
#include "application_title.h"
#include "automation/dispatch_driver.h"
#include "automation/failure_description.h"
#include "framework/archive_exception.h"
#include "framework/cancellation.h"
#include "framework/file_exception.h"
#include "framework/installed_files.h"
#include "framework/quit_request.h"
#include "framework/ui_services.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/text_fit.h"
#include "framework/widgets/utf8_text.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace morvane::brevok {

using framework::DataExchange;
using framework::ExchangeDirection;

namespace {

// The file name handed to helpPagePath by openHelpPage.
constexpr const char* HelpPage = "Morvane.htm";

// Control ids of dialog 102.
enum Control
{
    AxiomBox = 1000,
    IterationCountBox = 1002,
    SetNameBox = 1003,
    SymbolBox = 1004,
    ReplacementBox = 1012,
    CurrentIterationBox = 1016,
    RuleIndexBox = 1018,
    RuleCountBox = 1034,
    SetIndexBox = 1035,
    SetTypeCountBox = 1036,
    AutoRescaleBox = 1037,
};

// The boxes of table entries 0 to 11.
constexpr std::array<int, 12> TableBoxes = {1005, 1013, 1014, 1015, 1026, 1027,
                                            1028, 1029, 1030, 1031, 1032, 1033};
// The order in which the controls are taken into the document: a bad box
// stops the exchange, so the first bad box in this order is the one reported.
constexpr std::array<int, 12> TableEntriesInExchangeOrder = {1, 0, 10, 11, 2, 3, 4, 5, 6, 8, 7, 9};

// The row of buttons under each list: Add, First, Prev, Next, Last, Delete.
constexpr std::array<int, 6> RuleButtons = {1006, 1007, 1008, 1009, 1010, 1011};
constexpr std::array<int, 6> SetTypeButtons = {1020, 1021, 1022, 1023, 1024, 1025};
constexpr std::array<const char*, 6> ButtonTexts = {"&Add",   "&First", "&Prev",
                                                    "&N ext", "&Last",  "&Delete"};

std::int32_t countOf(std::size_t size)
{
    // Saturates, so that a count always fits the 32-bit boxes: a size of 5 gives 5, and any size
    // above INT32_MAX gives INT32_MAX.
    return size > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(size);
}

// An index clamped into a list of `size` elements (0 for an empty list).
std::int32_t clampIndex(std::int32_t index, std::size_t size)
{
    // With size 0, countOf(size) - 1 is -1, so min gives -1 and max lifts it to 0. Index 7 in a
    // list of 3 gives min(7, 2) = 2, and index -1 gives 0.
    return std::max(0, std::min(index, countOf(size) - 1));
}

template <class Widget> Widget* named(Widget* widget, int id)
{
    // The id lets exchange and the data exchange find this control by its number.
    framework::setControlId(*widget, id);
    return widget;
}

// A box for a 32-bit integer, as wide as the widest one needs.
QLineEdit* integerBox(QWidget* parent, int id)
{
    auto* box = named(new QLineEdit(parent), id);
    // The width is reserved for the widest 32-bit text and then fixed, so the layout never
    // stretches or squeezes the box.
    framework::reserveTextWidth(*box, framework::WidestInt32Text);
    box->setFixedWidth(box->minimumWidth());
    return box;
}

QLineEdit* readOnlyBox(QWidget* parent, int id)
{
    auto* box = integerBox(parent, id);
    // The current iteration and the index and count boxes only show values; the user cannot type
    // into them.
    box->setReadOnly(true);
    return box;
}

} // namespace

CBrevokDlg::CBrevokDlg(automation::Ref<CBrevokic> document, QWidget* parent)
    : TemplateDialog(Caption, 340, 250, parent), m_document(std::move(document))
{
    // Adds a minimize button to the dialog's title bar.
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint);
    setWindowIcon(framework::programIcon("brevok"));
    buildControls();
    addMenus();
    // This comes after buildControls, because exchange looks the boxes up by their ids.
    reload();
    // The document calls this pump while it iterates, so the window keeps painting and Escape and
    // the close box can reach reject during the run.
    m_document->setEventPump([] { QCoreApplication::processEvents(); });
}

// The dialog keeps the size its controls need, as its template did.
void CBrevokDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* axiomGroup = new QGroupBox("Axiom", this);
    auto* axiomLayout = new QHBoxLayout(axiomGroup);
    axiomLayout->addWidget(named(new QLineEdit(axiomGroup), AxiomBox));
    layout->addWidget(axiomGroup);

    // The six buttons follow the order of ButtonTexts. The list is captured by value, so each
    // action works on the group it was built for.
    const auto addButtonRow = [this](QWidget* group, QGridLayout* grid, int row,
                                     const std::array<int, 6>& ids, List list) {
        auto* buttons = new QHBoxLayout;
        const std::array<std::function<void()>, 6> actions = {
            [this, list] { addElement(list); },
            [this, list] { moveTo(list, Move::First); },
            [this, list] { moveTo(list, Move::Previous); },
            [this, list] { moveTo(list, Move::Next); },
            [this, list] { moveTo(list, Move::Last); },
            [this, list] { deleteElement(list); },
        };
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto* button = named(new QPushButton(ButtonTexts[i], group), ids[i]);
            // With auto-default off, Enter is not taken by a focused button and stays the dialog's
            // OK.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this,
                    [this, action = actions[i]] { runCommand(action); });
            buttons->addWidget(button);
        }
        // A column span of -1 runs the row across every column of the grid.
        grid->addLayout(buttons, row, 0, 1, -1);
    };
    const auto addPosition = [](QWidget* group, QGridLayout* grid, int row, int indexId,
                                int countId) {
        auto* position = new QHBoxLayout;
        position->addWidget(readOnlyBox(group, indexId));
        position->addWidget(new QLabel("of", group));
        position->addWidget(readOnlyBox(group, countId));
        position->addStretch();
        grid->addLayout(position, row, 0, 1, -1);
    };

    auto* rules = new QGroupBox("Replacement Rules", this);
    auto* rulesGrid = new QGridLayout(rules);
    rulesGrid->addWidget(new QLabel("Replace", rules), 0, 0);
    rulesGrid->addWidget(named(new QLineEdit(rules), SymbolBox), 0, 1);
    rulesGrid->addWidget(new QLabel("With", rules), 1, 0);
    m_replacementBox = named(new QPlainTextEdit(rules), ReplacementBox);
    // No wrapping, with the scroll bar always shown, so each line of a replacement stays on one
    // line.
    m_replacementBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_replacementBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus instead of inserting a tab character. The event filter turns Enter into
    // OK.
    m_replacementBox->setTabChangesFocus(true);
    m_replacementBox->installEventFilter(this);
    rulesGrid->addWidget(m_replacementBox, 1, 1);
    addPosition(rules, rulesGrid, 2, RuleIndexBox, RuleCountBox);
    addButtonRow(rules, rulesGrid, 3, RuleButtons, List::Rules);
    layout->addWidget(rules);

    auto* setTypes = new QGroupBox("Pitch-Class Set Types", this);
    auto* setGrid = new QGridLayout(setTypes);
    setGrid->addWidget(new QLabel("Symbol", setTypes), 0, 0);
    setGrid->addWidget(named(new QLineEdit(setTypes), SetNameBox), 0, 1, 1, -1);
    setGrid->addWidget(new QLabel("Replace", setTypes), 1, 0);
    setGrid->addWidget(new QLabel("With", setTypes), 2, 0);
    for (std::size_t entry = 0; entry < TableBoxes.size(); ++entry) {
        // Column 0 holds the row labels, so table entry n sits in column n + 1.
        const int column = static_cast<int>(entry) + 1;
        setGrid->addWidget(new QLabel(QString::number(entry), setTypes), 1, column,
                           Qt::AlignHCenter);
        // The table holds 32-bit integers.
        setGrid->addWidget(integerBox(setTypes, TableBoxes[entry]), 2, column);
    }
    addPosition(setTypes, setGrid, 3, SetIndexBox, SetTypeCountBox);
    addButtonRow(setTypes, setGrid, 4, SetTypeButtons, List::SetTypes);
    layout->addWidget(setTypes);

    auto* iteration = new QGroupBox("Iteration", this);
    auto* iterationLayout = new QHBoxLayout(iteration);
    iterationLayout->addWidget(readOnlyBox(iteration, CurrentIterationBox));
    iterationLayout->addWidget(new QLabel("of", iteration));
    iterationLayout->addWidget(integerBox(iteration, IterationCountBox));
    iterationLayout->addStretch();
    m_autoRescaleBox = named(new QCheckBox("Auto-rescale", iteration), AutoRescaleBox);
    iterationLayout->addWidget(m_autoRescaleBox);
    layout->addWidget(iteration);
}

void CBrevokDlg::addMenus()
{
    auto* menus = new QMenuBar(this);
    const auto item = [this](QMenu* menu, const char* text, Command id,
                             std::function<void()> action) {
        QAction* added = menu->addAction(text);
        // The action's objectName is the command id as a number, for example "32776" for Iterate.
        added->setObjectName(QString::number(id));
        connect(added, &QAction::triggered, this,
                [this, action = std::move(action)] { runCommand(action); });
    };
    QMenu* file = menus->addMenu("&File");
    item(file, "&New", FileNew, [this] { newDocument(); });
    item(file, "&Open...", FileOpen, [this] { openDocument(); });
    item(file, "&Save", FileSave, [this] { saveDocument(); });
    item(file, "Save &as...", FileSaveAs, [this] { saveDocumentAs(); });
    // Quit ends the dialog as Cancel, without taking the controls into the document.
    item(file, "&Quit", FileQuit, [this] { done(framework::IdCancel); });
    QMenu* music = menus->addMenu("&Music");
    item(music, "&Iterate", MusicIterate, [this] { iterate(); });
    item(music, "&Score...", MusicScore, [this] { showScore(); });
    QMenu* help = menus->addMenu("&Help");
    item(help, "&About Brevok...", HelpAbout, [this] { showAbout(); });
    item(help, "&Help...", HelpHelp, [this] { showHelp(); });
    layout()->setMenuBar(menus);
}

// Both directions run over the same boxes; taking them in stops at the first bad one.
bool CBrevokDlg::exchange(bool toControls)
{
    DataExchange data(*this,
                      toControls ? ExchangeDirection::ToControls : ExchangeDirection::FromControls,
                      ApplicationTitle);
    data.text(AxiomBox, m_shown.axiom)
        .integer(IterationCountBox, m_shown.iterationCount)
        .integer(CurrentIterationBox, m_shown.currentIteration);
    // The table is visited in the order given by TableEntriesInExchangeOrder, not by index, and
    // each value lands in its own table slot.
    for (const int entry : TableEntriesInExchangeOrder)
        data.number(TableBoxes[entry], m_shown.table[entry]);
    data.text(ReplacementBox, m_shown.replacement)
        .text(SymbolBox, m_shown.symbol)
        .text(SetNameBox, m_shown.setName)
        .integer(RuleIndexBox, m_shown.ruleIndex)
        .integer(SetIndexBox, m_shown.setIndex)
        .integer(SetTypeCountBox, m_shown.setTypeCount)
        .integer(RuleCountBox, m_shown.ruleCount);
    // When a box is bad, the check box and the rest of m_shown are left as they were.
    if (data.failed())
        return false;
    // The check box is handled outside DataExchange, in the matching direction.
    if (toControls)
        m_autoRescaleBox->setChecked(m_shown.autoRescale);
    else
        m_shown.autoRescale = m_autoRescaleBox->isChecked();
    return true;
}

void CBrevokDlg::reload()
{
    LSystem& lsystem = m_document->lsystem();
    // The indexes are clamped before showRule and showSetType, so they are valid for any list that
    // is not empty. For an empty list they become 0.
    m_shown.ruleIndex = clampIndex(m_shown.ruleIndex, lsystem.rules.size());
    m_shown.setIndex = clampIndex(m_shown.setIndex, lsystem.setTypes.size());
    m_shown.axiom = lsystem.axiom;
    m_shown.iterationCount = lsystem.iterationCount;
    m_shown.ruleCount = countOf(lsystem.rules.size());
    m_shown.setTypeCount = countOf(lsystem.setTypes.size());
    // For an empty list, showRule and showSetType return early, and the boxes keep whatever text
    // m_shown already held.
    showRule();
    showSetType();
    m_shown.autoRescale = lsystem.autoRescale;
    exchange(true);
}

void CBrevokDlg::showRule()
{
    const auto& rules = m_document->lsystem().rules;
    // This guard covers the empty list, where the clamped index 0 still points past the end.
    if (static_cast<std::size_t>(m_shown.ruleIndex) >= rules.size())
        return;
    const CReplacementRule& rule = rules[static_cast<std::size_t>(m_shown.ruleIndex)];
    m_shown.symbol = rule.symbol;
    m_shown.replacement = rule.replacement;
}

// Entries past the end of a shorter table, which only a document file can
// bring, show 0.
void CBrevokDlg::showSetType()
{
    const auto& setTypes = m_document->lsystem().setTypes;
    if (static_cast<std::size_t>(m_shown.setIndex) >= setTypes.size())
        return;
    const CPitchClassTransformation& setType = setTypes[static_cast<std::size_t>(m_shown.setIndex)];
    m_shown.setName = setType.symbol;
    for (std::size_t entry = 0; entry < m_shown.table.size(); ++entry)
        m_shown.table[entry] = entry < setType.table.size() ? setType.table[entry] : 0;
}

bool CBrevokDlg::takeControls()
{
    // If a box is bad, nothing below runs, so the document is left untouched.
    if (!exchange(false))
        return false;
    LSystem& lsystem = m_document->lsystem();
    lsystem.axiom = m_shown.axiom;
    lsystem.iterationCount = m_shown.iterationCount;
    // The rule and set type are written only at the current indexes; the other elements stay as
    // they are.
    storeRule();
    storeSetType();
    lsystem.autoRescale = m_shown.autoRescale;
    return true;
}

void CBrevokDlg::storeRule()
{
    auto& rules = m_document->lsystem().rules;
    // An index is negative only after Previous from 0, before reload has clamped it.
    if (m_shown.ruleIndex < 0 || static_cast<std::size_t>(m_shown.ruleIndex) >= rules.size())
        return;
    CReplacementRule& rule = rules[static_cast<std::size_t>(m_shown.ruleIndex)];
    rule.symbol = m_shown.symbol;
    rule.replacement = m_shown.replacement;
}

// A shorter table grows only to hold an entry typed into a box past its end.
void CBrevokDlg::storeSetType()
{
    auto& setTypes = m_document->lsystem().setTypes;
    if (m_shown.setIndex < 0 || static_cast<std::size_t>(m_shown.setIndex) >= setTypes.size())
        return;
    CPitchClassTransformation& setType = setTypes[static_cast<std::size_t>(m_shown.setIndex)];
    setType.symbol = m_shown.setName;
    for (std::size_t entry = 0; entry < m_shown.table.size(); ++entry) {
        // The boxes hold doubles, and the stored table holds 32-bit integers.
        const std::int32_t value = truncateToInt32(m_shown.table[entry]);
        if (entry < setType.table.size())
            setType.table[entry] = value;
        else if (value != 0)
            setType.setPitchClass(static_cast<double>(entry), value);
    }
}

// Enter during Iterate would change the document that the run reads.
void CBrevokDlg::accept()
{
    if (!m_iterating && takeControls())
        done(framework::IdOk);
}

void CBrevokDlg::reject()
{
    // The run sees the request at its next checkpoint and throws WorkCancelled, which runIterate
    // catches.
    if (m_iterating)
        framework::requestCancellation();
    else
        TemplateDialog::reject();
}

void CBrevokDlg::keyPressEvent(QKeyEvent* event)
{
    // Only Enter with no modifier is OK; Enter with a modifier goes to the base dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

// Enter in the replacement box is the dialog's default OK, as in every other box.
bool CBrevokDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_replacementBox && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier) {
            accept();
            // Returning true consumes the key, so the plain-text box never inserts a line break
            // for it.
            return true;
        }
    }
    return TemplateDialog::eventFilter(watched, event);
}

// A command that fails reports the failure's own message and ends; the
// dialog stays open. While Iterate runs, the window's events come through
// inside the run: a command then would change the document under it, or
// start a second run inside the first, so it does nothing.
void CBrevokDlg::runCommand(const std::function<void()>& command)
{
    // Covers button clicks and menu items that arrive through the event pump during a run.
    if (m_iterating)
        return;
    std::string message;
    try {
        command();
        return;
    } catch (...) {
        // Every exception type is caught and turned into its own description.
        message = automation::failureDescription(std::current_exception());
    }
    // The message box is shown after the catch block has ended.
    framework::uiServices().messageBox(message, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::Stop);
}

void CBrevokDlg::newDocument()
{
    m_document->initialize();
    // The controls are refilled from the fresh document; the indexes are clamped to its lists.
    reload();
}

namespace {

framework::FileDialogRequest documentDialog(bool save)
{
    framework::FileDialogRequest request;
    request.save = save;
    request.filter = CBrevokDlg::FileFilter;
    request.defaultExtension = "bvk";
    request.initialName = "*.bvk";
    return request;
}

std::optional<std::string> chooseDocument(bool save)
{
    std::optional<std::string> path = framework::uiServices().fileDialog(documentDialog(save));
    // An empty path counts as a cancelled dialog, the same as no path.
    if (path && path->empty())
        return std::nullopt;
    return path;
}

} // namespace

void CBrevokDlg::openDocument()
{
    const std::optional<std::string> path = chooseDocument(false);
    // A nonzero result from fileOpen is a failure: the title and the controls stay as they were.
    if (!path || m_document->fileOpen(*path) != 0)
        return;
    setWindowTitle(framework::toQString(*path));
    reload();
}

bool CBrevokDlg::saveDocument()
{
    // A document without a name goes to Save as, whose result then says whether the user
    // cancelled.
    if (m_document->filename().empty())
        return saveDocumentAs();
    // The boxes' current values go into the document before it is written.
    takeControls();
    m_document->fileSave();
    return true;
}

bool CBrevokDlg::saveDocumentAs()
{
    const std::optional<std::string> path = chooseDocument(true);
    if (!path)
        return false;
    takeControls();
    // A failed save keeps the name the document had; the document reported why.
    if (m_document->fileSaveAs(*path) == 0)
        setWindowTitle(framework::toQString(*path));
    return true;
}

// The first save may ask for a name, so it comes before the wait.
void CBrevokDlg::iterate()
{
    // False means the user cancelled the name, so no run starts.
    if (!saveDocument())
        return;
    bool finished = false;
    {
        // The wait cursor lasts only for this block, so it is gone before any message box appears.
        const framework::WaitCursor waiting;
        finished = runIterate();
        // The second save writes the finished score state only for a named document, with no name
        // dialog under the wait cursor.
        if (finished && !m_document->filename().empty())
            saveDocument();
    }
    if (!finished) {
        framework::uiServices().messageBox(IterateStoppedText, ApplicationTitle,
                                           framework::MessageBoxButtons::Ok,
                                           framework::MessageBoxIcon::Information);
        return;
    }
    // A document whose first save failed still has no name: it is asked for
    // once more, with the wait over.
    if (m_document->filename().empty())
        saveDocument();
    // The score is shown only after a run that finished.
    showScore();
}

// A stop asked for while the last events came through, after the run's
// last checkpoint, comes too late: the run has finished.
bool CBrevokDlg::runIterate()
{
    m_iterating = true;
    // The guard runs whether the run returns or throws, so m_iterating is reset and any late stop
    // request is cleared before the next run.
    const auto finish = qScopeGuard([this] {
        m_iterating = false;
        framework::clearCancellation();
    });
    try {
        m_document->iterate();
    } catch (const framework::WorkCancelled&) {
        return false;
    }
    return true;
}

void CBrevokDlg::showScore()
{
    // Runs the score's own modal window.
    m_document->score().doModal();
}

void CBrevokDlg::showAbout()
{
    // The About box lives on the stack and runs modally over this window.
    CBrevokAboutDlg about(this);
    framework::runModal(about);
}

void CBrevokDlg::showHelp()
{
    openHelpPage();
}

void CBrevokDlg::addElement(List list)
{
    LSystem& lsystem = m_document->lsystem();
    if (list == List::Rules)
        lsystem.rules.emplace_back();
    else
        lsystem.setTypes.emplace_back();
    // Moving to Last takes the controls first, so edits to the element shown before are kept, then
    // shows the new default element.
    moveTo(list, Move::Last);
}

void CBrevokDlg::moveTo(List list, Move move)
{
    // The edits are stored at the old index before it changes.
    takeControls();
    const LSystem& lsystem = m_document->lsystem();
    std::int32_t& index = list == List::Rules ? m_shown.ruleIndex : m_shown.setIndex;
    const std::size_t size = list == List::Rules ? lsystem.rules.size() : lsystem.setTypes.size();
    switch (move) {
    case Move::First:
        index = 0;
        break;
    case Move::Previous:
        // Moving back from 0 gives -1, which reload clamps to 0. The check only keeps the
        // subtraction from overflowing.
        index = index > INT32_MIN ? index - 1 : index;
        break;
    case Move::Next:
        // Moving past the end is clamped back to the last element by reload. For 3 rules at index
        // 2, Next gives 3, then 2.
        index = index < INT32_MAX ? index + 1 : index;
        break;
    case Move::Last:
        // For an empty list this gives -1, which reload clamps to 0.
        index = countOf(size) - 1;
        break;
    }
    reload();
}

// The edits in the boxes are not taken first: they are lost.
void CBrevokDlg::deleteElement(List list)
{
    LSystem& lsystem = m_document->lsystem();
    const auto index =
        static_cast<std::size_t>(list == List::Rules ? m_shown.ruleIndex : m_shown.setIndex);
    if (list == List::Rules && index < lsystem.rules.size())
        lsystem.rules.erase(lsystem.rules.begin() + static_cast<std::ptrdiff_t>(index));
    else if (list == List::SetTypes && index < lsystem.setTypes.size())
        lsystem.setTypes.erase(lsystem.setTypes.begin() + static_cast<std::ptrdiff_t>(index));
    // reload clamps the index: deleting index 2 of 3 elements leaves 2 elements, and the index
    // becomes 1.
    reload();
}

void openHelpPage()
{
    // The page's path is resolved among the installed files, and the window is titled with the
    // application title.
    framework::uiServices().showHelp(framework::helpPagePath(HelpPage), ApplicationTitle);
}

} // namespace morvane::brevok
