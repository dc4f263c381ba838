// Every dialog, form and message box of every program, and the window that
// shows a Csound render, built with the real font on the offscreen platform:
// each opens wide enough for its title, and at its smallest size each
// visible text shows whole inside its control, each number field is wide
// enough for the widest value it takes, no control reaches outside the
// window, and no two controls overlap unless one is a group frame around
// the other.

#include "about_dialog.h"
#include "automation/ref.h"
#include "brevok_dialog.h"
#include "brevokic.h"
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/qt_ui_services.h"
#include "ifs_composer/forms/form_hutchinson_parameters.h"
#include "ifs_composer/forms/form_markov_parameters.h"
#include "ifs_composer/forms/form_music_parameters.h"
#include "ifs_composer/forms/parameter_grid.h"
#include "ifs_composer/model/class_vesk.h"
#include "render_window.h"
#include "score.h"
#include "score_driver.h"
#include "score_stand_ins.h"
#include "translator_dialog.h"
#include "window/about_dialog.h"
#include "window/edit_notes_dialog.h"
#include "window/functions_dialog.h"
#include "window/instrument_dialog.h"
#include "window/note_scale_dialog.h"
#include "window/orchestra_dialog.h"
#include "window/score_options_dialog.h"
#include "window/soundfile_options_dialog.h"
#include "window/test_score_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTableWidget>
#include <QTreeView>
#include <chrono>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace morvane {
namespace {

// INT32 min is the longest text a 32-bit integer can take, at 11 characters. The second value is a
// long negative double with many digits and an exponent.
constexpr const char* WidestInteger = "-2147483648";
constexpr const char* WidestNumber = "-1.23456789012345e-308";

// A one-line edit draws its text two pixels inside its contents on each
// side and keeps one for the cursor.
constexpr int LineEditMargins = 2 * 2 + 1;
// The window frame puts an icon and three buttons beside the title.
constexpr int TitleBarRoomInLines = 6;

// Names a control in a fault: its class, its object name when it has one, and a caption, with
// label text cut to 40 characters.
std::string describe(const QWidget& control)
{
    std::string text = control.metaObject()->className();
    if (!control.objectName().isEmpty())
        text += " " + control.objectName().toStdString();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        text += " \"" + button->text().toStdString() + "\"";
    else if (const auto* label = qobject_cast<const QLabel*>(&control))
        text += " \"" + label->text().left(40).toStdString() + "\"";
    else if (const auto* group = qobject_cast<const QGroupBox*>(&control))
        text += " \"" + group->title().toStdString() + "\"";
    return text;
}

// Collects a window's visible controls once, at construction, then records each fit problem as
// text. Nothing fails here: checkWindow reports the faults.
class FitCheck
{
public:
    // Controls are collected when the checker is built, so the window must already be shown and
    // laid out at its final size.
    explicit FitCheck(QWidget& window) : m_window(window) { collect(window); }

    const std::vector<std::string>& faults() const { return m_faults; }

    // Each control is checked for its bounds and its text, then every pair is checked for overlap.
    void checkEverything()
    {
        for (QWidget* control : m_controls) {
            checkInsideWindow(*control);
            checkText(*control);
        }
        checkOverlaps();
    }

    // Puts the widest value into a number field and checks that it shows whole.
    void checkNumberField(const QString& name, const QString& widest)
    {
        // Number fields are found by object name; numberFields turns control ids into those names.
        auto* edit = m_window.findChild<QLineEdit*>(name);
        if (edit == nullptr) {
            m_faults.push_back("no number field " + name.toStdString());
            return;
        }
        edit->setText(widest);
        // With the cursor at the start, the field shows its text from the left, and the whole text
        // is measured against the room.
        edit->setCursorPosition(0);
        checkLineEdit(*edit, widest);
    }

private:
    // QAbstractScrollArea brings in text edits, tables and lists as controls, so their inner
    // viewport and scroll bars are never collected on their own.
    static bool isControl(const QWidget& widget)
    {
        return qobject_cast<const QLabel*>(&widget) ||
               qobject_cast<const QAbstractButton*>(&widget) ||
               qobject_cast<const QGroupBox*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
               qobject_cast<const QLineEdit*>(&widget) ||
               qobject_cast<const QAbstractScrollArea*>(&widget);
    }

    // The controls the user sees: the parts of a control (a combo box's
    // edit, a list's scroll bars) are not controls of their own.
    void collect(QWidget& parent)
    {
        // Only direct children are taken here; the recursion below walks deeper. Separate windows,
        // children hidden from the window and the menu bar are skipped.
        for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || !child->isVisibleTo(&m_window) ||
                qobject_cast<QMenuBar*>(child))
                continue;
            if (isControl(*child))
                m_controls.push_back(child);
            // Containers are walked into, and group boxes too, since they frame real controls.
            // Other controls are not walked into, so a combo box's own line edit is never checked
            // as a separate control.
            if (!isControl(*child) || qobject_cast<QGroupBox*>(child))
                collect(*child);
        }
    }

    // The control's rectangle in window coordinates, so that controls under different parents can
    // be compared.
    QRect inWindow(const QWidget& control) const
    {
        return QRect(control.mapTo(&m_window, QPoint(0, 0)), control.size());
    }

    void fault(const QWidget& control, const std::string& what)
    {
        m_faults.push_back(describe(control) + ": " + what);
    }

    void checkInsideWindow(const QWidget& control)
    {
        if (!m_window.rect().contains(inWindow(control)))
            fault(control, "reaches outside the window");
    }

    // The text is measured with mnemonics shown, so "Csound &help" is measured as "Csound help".
    // Clearance is taken on both sides of the width only. For example, a text 60 wide with
    // clearance 4 faults in room 67, since 68 > 67.
    void checkFits(const QWidget& control, const QString& text, const QSize& room,
                   int clearance = 0)
    {
        const QSize size = control.fontMetrics().size(Qt::TextShowMnemonic, text);
        if (size.width() + 2 * clearance > room.width() || size.height() > room.height())
            fault(control, "\"" + text.toStdString() + "\" needs " + std::to_string(size.width()) +
                               " by " + std::to_string(size.height()) + ", has " +
                               std::to_string(room.width()) + " by " +
                               std::to_string(room.height()));
    }

    // An editable line edit is skipped here, because its text is whatever the user types; number
    // fields get a widest value through checkNumberField. Scroll areas other than tables have no
    // text check.
    void checkText(QWidget& control)
    {
        if (auto* label = qobject_cast<QLabel*>(&control))
            checkLabel(*label);
        else if (auto* button = qobject_cast<QPushButton*>(&control))
            checkPushButton(*button);
        else if (auto* box = qobject_cast<QCheckBox*>(&control))
            checkIndicatorButton(*box, QStyle::SE_CheckBoxContents);
        else if (auto* radio = qobject_cast<QRadioButton*>(&control))
            checkIndicatorButton(*radio, QStyle::SE_RadioButtonContents);
        else if (auto* group = qobject_cast<QGroupBox*>(&control))
            checkGroupTitle(*group);
        else if (auto* combo = qobject_cast<QComboBox*>(&control))
            checkComboBox(*combo);
        else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
            if (edit->isReadOnly())
                checkLineEdit(*edit, edit->text());
        } else if (auto* table = qobject_cast<QTableWidget*>(&control))
            checkCells(*table);
    }

    // A wrapped label is checked by the height it needs at its width. A negative indent means the
    // label picks its own: half an 'x' width when it has a frame, otherwise 0. The room loses the
    // margin on both sides and the indent once.
    void checkLabel(const QLabel& label)
    {
        if (label.text().isEmpty())
            return;
        if (label.wordWrap()) {
            if (label.heightForWidth(label.width()) > label.height())
                fault(label, "wrapped text is taller than the label");
            return;
        }
        int indent = label.indent();
        if (indent < 0)
            indent = label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance('x') / 2 : 0;
        const QRect contents = label.contentsRect();
        checkFits(label, label.text(),
                  QSize(contents.width() - 2 * label.margin() - indent,
                        contents.height() - 2 * label.margin()));
    }

    // The option is rebuilt as the button would paint it, because a default or auto-default button
    // can have a smaller contents rectangle in some styles.
    void checkPushButton(const QPushButton& button)
    {
        if (button.text().isEmpty())
            return;
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        if (button.autoDefault() || button.isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents =
            button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        // The style's margin keeps a caption off the button's edges.
        checkFits(button, button.text(), contents.size(),
                  button.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, &button));
    }

    // The contents element leaves out the check or radio indicator, so only the room beside it
    // counts.
    void checkIndicatorButton(const QAbstractButton& button, QStyle::SubElement contentsElement)
    {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const QRect contents = button.style()->subElementRect(contentsElement, &option, &button);
        checkFits(button, button.text(), contents.size());
    }

    // Rebuilds the option the group box paints with, asking for a label part only when there is a
    // title, so the style gives matching rectangles.
    static QStyleOptionGroupBox groupOption(const QGroupBox& group)
    {
        QStyleOptionGroupBox option;
        option.initFrom(&group);
        option.text = group.title();
        option.lineWidth = 1;
        option.textAlignment = group.alignment();
        option.subControls = QStyle::SC_GroupBoxFrame;
        if (!group.title().isEmpty())
            option.subControls |= QStyle::SC_GroupBoxLabel;
        if (group.isFlat())
            option.features |= QStyleOptionFrame::Flat;
        return option;
    }

    void checkGroupTitle(const QGroupBox& group)
    {
        if (group.title().isEmpty())
            return;
        const QStyleOptionGroupBox option = groupOption(group);
        const QRect title = group.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, &group);
        if (!group.rect().contains(title))
            fault(group, "title reaches outside the group");
        checkFits(group, group.title(), title.size());
    }

    // Gives the group's inner area below its title, in window coordinates, so it can be compared
    // with inWindow of other controls.
    QRect groupContents(const QGroupBox& group) const
    {
        const QStyleOptionGroupBox option = groupOption(group);
        const QRect contents = group.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxContents, &group);
        return contents.translated(group.mapTo(&m_window, QPoint(0, 0)));
    }

    // The current text and every item are all checked, since an editable box may show a value
    // outside its list. An editable box's room is its line edit's contents less its text margins
    // and LineEditMargins; a fixed box uses the style's edit field.
    void checkComboBox(const QComboBox& combo)
    {
        QStringList texts{combo.currentText()};
        for (int i = 0; i < combo.count(); ++i)
            texts.append(combo.itemText(i));
        QSize room;
        if (const QLineEdit* edit = combo.lineEdit()) {
            const QRect contents = edit->contentsRect().marginsRemoved(edit->textMargins());
            room = QSize(contents.width() - LineEditMargins, contents.height());
        } else {
            QStyleOptionComboBox option;
            option.initFrom(&combo);
            option.frame = combo.hasFrame();
            room = combo.style()
                       ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField,
                                        &combo)
                       .size();
        }
        for (const QString& text : texts)
            checkFits(combo, text, room);
    }

    // The frame option is built the way a line edit paints itself, so the style returns the same
    // contents rectangle the text is drawn in.
    void checkLineEdit(const QLineEdit& edit, const QString& text)
    {
        QStyleOptionFrame option;
        option.initFrom(&edit);
        option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                       &option, &edit)
                                           : 0;
        option.state |= QStyle::State_Sunken;
        const QRect contents = edit.style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, &edit)
                                   .marginsRemoved(edit.textMargins());
        checkFits(edit, text, QSize(contents.width() - LineEditMargins, contents.height()));
    }

    // Each cell keeps a focus-frame margin plus one pixel on each side. The summed column widths
    // are also compared with the visible grid.
    void checkCells(const QTableWidget& table)
    {
        const int margin =
            table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1;
        int columnsWidth = 0;
        for (int column = 0; column < table.columnCount(); ++column) {
            columnsWidth += table.columnWidth(column);
            for (int row = 0; row < table.rowCount(); ++row)
                if (const QTableWidgetItem* cell = table.item(row, column))
                    checkFits(table, cell->text(),
                              QSize(table.columnWidth(column) - 2 * margin, table.rowHeight(row)));
        }
        // Only a window as wide as the screen leaves its grid to scroll.
        const bool screenWide =
            table.window()->frameGeometry().width() >= table.screen()->availableGeometry().width();
        // A screen-wide window is excused, since it cannot grow any wider.
        if (columnsWidth > table.viewport()->width() && !screenWide)
            fault(table, "columns " + std::to_string(columnsWidth) + " wide reach past the " +
                             std::to_string(table.viewport()->width()) + " of the grid");
    }

    // Each unordered pair is tested once. Two sibling group frames that overlap still fault,
    // because neither holds the other inside its contents.
    void checkOverlaps()
    {
        for (std::size_t i = 0; i < m_controls.size(); ++i) {
            for (std::size_t j = i + 1; j < m_controls.size(); ++j) {
                const QWidget& a = *m_controls[i];
                const QWidget& b = *m_controls[j];
                if (!inWindow(a).intersects(inWindow(b)) || framesAround(a, b) ||
                    framesAround(b, a))
                    continue;
                m_faults.push_back(describe(a) + " overlaps " + describe(b));
            }
        }
    }

    // The group holds the control inside its frame, below its title.
    bool framesAround(const QWidget& outer, const QWidget& inner) const
    {
        const auto* group = qobject_cast<const QGroupBox*>(&outer);
        return group != nullptr && groupContents(*group).contains(inWindow(inner));
    }

    QWidget& m_window;
    std::vector<QWidget*> m_controls;
    std::vector<std::string> m_faults;
};

// Whether the window opens wide enough to show its whole title.
void checkTitle(const QWidget& window)
{
    // Title bar text is measured in bold, plus six line heights for the icon and three buttons.
    // For example, a 100-pixel title with 16-pixel lines needs a window 196 wide.
    QFont bold = window.font();
    bold.setBold(true);
    const int needed = QFontMetrics(bold).horizontalAdvance(window.windowTitle()) +
                       TitleBarRoomInLines * window.fontMetrics().height();
    EXPECT_GE(window.width(), needed) << "the window opens too narrow for its title";
}

// Shows the window, then at its smallest size, as a user who shrinks it
// sees it, and checks it.
void checkWindow(QWidget& window, const std::vector<std::pair<QString, QString>>& numberFields)
{
    // Showing the window first gives it its opening width, which checkTitle needs, and lets the
    // style and layout take effect. The window is then shrunk and its layout activated so the
    // geometry is current before the checker collects the controls.
    window.show();
    checkTitle(window);
    window.resize(window.minimumSize());
    if (QLayout* layout = window.layout())
        layout->activate();
    FitCheck check(window);
    check.checkEverything();
    for (const auto& [name, widest] : numberFields)
        check.checkNumberField(name, widest);
    // Each fault is reported as its own failure after the window is hidden.
    window.hide();
    for (const std::string& fault : check.faults())
        ADD_FAILURE() << fault;
}

// Lets events run until the view lists `count` files of its folder and the
// fitting that follows has run; false when they never come.
bool waitUntilListed(const QTreeView& view, int count)
{
    // Events are polled in 50 ms slices until the view lists count rows or ten seconds pass.
    constexpr auto Patience = std::chrono::seconds(10);
    const QDeadlineTimer deadline(Patience);
    while (view.model()->rowCount(view.rootIndex()) < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Two further passes let the events that follow the listing run before the widths are read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return true;
}

// Opens the file dialog over a folder of files of several sizes and types
// and checks, once they are listed, that its detail view shows each size,
// type and date whole, that its columns fit inside the view, and that the
// side bar shows its places whole.
void checkFileDialog()
{
    // The files are filled with 'x' to sizes of several magnitudes and have several extensions, so
    // the size and type columns show varied texts.
    framework::test_support::TemporaryDirectory folder;
    const struct
    {
        const char* name;
        std::size_t size;
    } files[] = {{"duet.mid", 744}, {"fern.ads", 1048565}, {"notes.txt", 12}, {"fern.vsk", 380}};
    for (const auto& file : files)
        std::ofstream(folder.file(file.name)) << std::string(file.size, 'x');
    framework::QtUiServices services;
    // The lambda gets the dialog that services.fileDialog opens, and its return value becomes that
    // dialog's result.
    const framework::ScopedModalRunner checking([&](QDialog& dialog) {
        dialog.show();
        checkTitle(dialog);
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (view == nullptr) {
            ADD_FAILURE() << "the file dialog has no detail view";
            // The dialog is always rejected, so no file is chosen and the call below returns.
            return static_cast<int>(QDialog::Rejected);
        }
        if (!waitUntilListed(*view, static_cast<int>(std::size(files))))
            ADD_FAILURE() << "the files were never listed";
        const QHeaderView& header = *view->header();
        const int margin =
            view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
            // The loop starts at column 1, so the name column is skipped and only size, type and
            // date are measured.
            for (int column = 1; column < header.count(); ++column) {
                const QString text =
                    view->model()->index(row, column, view->rootIndex()).data().toString();
                const int needed = view->fontMetrics().horizontalAdvance(text) + 2 * margin;
                EXPECT_LE(needed, header.sectionSize(column)) << text.toStdString();
            }
        }
        EXPECT_LE(header.length(), view->viewport()->width()) << "the columns reach past the view";
        // The side bar is checked only when one exists under that object name.
        if (const auto* sideBar = dialog.findChild<QListView*>(QStringLiteral("sidebar"))) {
            EXPECT_LE(sideBar->sizeHintForColumn(0), sideBar->viewport()->width())
                << "the side bar cuts its places";
        }
        return static_cast<int>(QDialog::Rejected);
    });
    framework::FileDialogRequest request;
    // The initial name is a pattern inside the temporary folder, so the dialog opens over the
    // files made above.
    request.filter = "All files (*.*)|*.*||";
    request.initialName = folder.file("*.vsk");
    services.fileDialog(request);
}

// Runs the checks on a modal window while it is open.
framework::ScopedModalRunner checkWhileModal()
{
    // The caller must keep the returned runner in a named variable; a discarded temporary would be
    // destroyed at the end of its statement, before the dialog opens.
    return framework::ScopedModalRunner([](QDialog& dialog) {
        checkWindow(dialog, {});
        return static_cast<int>(QDialog::Rejected);
    });
}

// The programs' windows, each over a model that fills them as a user's
// work would.
class Programs
{
public:
    // Three notes, two instruments and an arrangement fill the score. The second instrument's long
    // name puts a wide text into its lists and titles. The Vesk model gets three maps with every
    // coefficient at -1/3 and a Markov table of ones, which is then normalized.
    Programs()
    {
        for (int i = 0; i < 3; ++i)
            m_score->noteAdd(1 + i, i / 3.0, 1.0 / 3.0, 8 + i, 70, 0);
        m_score->setInstrumentCount(2);
        m_score->data().instruments[0].name = "oboe";
        m_score->data().instruments[1].name = "a plucked string with a long decay";
        m_score->data().arrangement = {"oboe", "a plucked string with a long decay"};
        m_glimvarnScore.attach(
            automation::Ref<automation::Dispatch>::share(new client::testing::RecordingScore));
        m_vesk.setHutchinsonCount(3);
        for (int map = 1; map <= 3; ++map)
            for (int coefficient = 1; coefficient <= 6; ++coefficient)
                m_vesk.setHutchinson(coefficient, map, -1.0 / 3.0);
        for (int row = 1; row <= 3; ++row)
            for (int column = 1; column <= 3; ++column)
                m_vesk.setMarkov(column, row, 1.0);
        m_vesk.markovNormalize();
    }

    palvero::CScore& score() { return *m_score; }
    client::CScoreDriver& glimvarnScore() { return m_glimvarnScore; }
    vesk::ClassVesk& vesk() { return m_vesk; }

    automation::Ref<brevok::CBrevokic> brevokDocument()
    {
        return automation::Ref<brevok::CBrevokic>::share(new brevok::CBrevokic(
            automation::Ref<automation::Dispatch>::share(new client::testing::RecordingScore)));
    }

private:
    // Each Programs object builds its own score, so no case sees another case's edits.
    automation::Ref<palvero::CScore> m_score =
        automation::Ref<palvero::CScore>::share(new palvero::CScore);
    client::CScoreDriver m_glimvarnScore;
    vesk::ClassVesk m_vesk;
};

using NumberFields = std::vector<std::pair<QString, QString>>;

// Turns each id into its decimal text, the object name the number field is found by; for example,
// 1029 becomes "1029".
NumberFields numberFields(std::initializer_list<int> ids, const char* widest)
{
    NumberFields fields;
    for (const int id : ids)
        fields.emplace_back(QString::number(id), widest);
    return fields;
}

// The first list is taken by value and returned with the second list appended, so neither caller's
// list changes.
NumberFields operator+(NumberFields first, const NumberFields& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The runner lives until the function returns, so it is in place while messageBox opens its modal
// box.
void checkMessageBox(const char* title, const char* text, framework::MessageBoxButtons buttons)
{
    framework::QtUiServices services;
    const auto checking = checkWhileModal();
    services.messageBox(text, title, buttons, framework::MessageBoxIcon::None);
}

// One window to check: its test name and a function that builds the window over the shared
// Programs and checks it.
struct WindowCase
{
    const char* name;
    std::function<void(Programs&)> check;
};

// Names the case in test output in place of the bytes of the structure.
void PrintTo(const WindowCase& window, std::ostream* out)
{
    *out << window.name;
}

// Each case builds one window over the models and checks it. A case that sets a value first does
// so before the dialog reads the score.
const WindowCase Windows[] = {
    {"PalveroNoteScale",
     [](Programs& programs) {
         palvero::CNoteScaleDialog dialog(programs.score());
         checkWindow(dialog, numberFields({1029, 1030, 1031, 1032, 1033, 1044, 1039, 1040,
                                           1041, 1042, 1043, 1046, 1047, 1048, 1049, 1050,
                                           1051, 1062, 1057, 1058, 1059, 1060, 1061, 1064},
                                          WidestNumber));
     }},
    {"PalveroEditNotes",
     [](Programs& programs) {
         palvero::CEditNotesDialog dialog(programs.score());
         // Field 1039 takes the widest positive integer instead of the widest negative one.
         checkWindow(dialog,
                     numberFields({1038}, WidestInteger) + numberFields({1039}, "2147483647"));
     }},
    {"PalveroScoreOptions",
     [](Programs& programs) {
         palvero::CScoreOptionsDialog dialog(programs.score());
         checkWindow(dialog, numberFields({1029}, WidestNumber));
     }},
    {"PalveroSoundfileOptions",
     [](Programs& programs) {
         // A stored "A" makes the format box open on the AIFF text instead of the member's
         // default.
         programs.score().data().soundfileFormat = "A";
         palvero::CSoundfileOptionsDialog dialog(programs.score());
         checkWindow(dialog, {});
     }},
    {"PalveroFunctions",
     [](Programs& programs) {
         palvero::CFunctionsDialog dialog(programs.score());
         checkWindow(dialog, {});
     }},
    {"PalveroAbout",
     [](Programs&) {
         palvero::CAboutDialog dialog;
         checkWindow(dialog, {});
     }},
    {"PalveroOrchestra",
     [](Programs& programs) {
         palvero::COrchestraDialog dialog(programs.score());
         checkWindow(dialog, {});
     }},
    {"PalveroInstrumentDefinition",
     [](Programs& programs) {
         palvero::CInstrumentDialog dialog(programs.score(), 0);
         checkWindow(dialog, {});
     }},
    {"PalveroTestScore",
     [](Programs& programs) {
         palvero::CInstrumentDialog instrument(programs.score(), 0);
         palvero::CTestScoreDialog dialog(instrument);
         checkWindow(dialog, {});
     }},
    {"PalveroMessageBox",
     [](Programs&) {
         checkMessageBox("PALVERO", "Are you sure you want to create the soundfile\nScore00.wav?\n",
                         framework::MessageBoxButtons::YesNo);
     }},
    {"Brevok",
     [](Programs& programs) {
         brevok::CBrevokDlg dialog(programs.brevokDocument());
         checkWindow(dialog, numberFields({1005, 1013, 1014, 1015, 1026, 1027, 1028, 1029, 1030,
                                           1031, 1032, 1033, 1002, 1016, 1018, 1034, 1035, 1036},
                                          WidestInteger));
     }},
    {"BrevokAbout",
     [](Programs&) {
         brevok::CBrevokAboutDlg dialog;
         checkWindow(dialog, {});
     }},
    {"BrevokMessageBox",
     [](Programs&) {
         checkMessageBox("Brevok", "Command failed.", framework::MessageBoxButtons::Ok);
     }},
    {"Glimvarn",
     [](Programs& programs) {
         glimvarn::CTranslatorDlg dialog(programs.glimvarnScore());
         checkWindow(dialog, numberFields({1009, 1012, 1013, 1014}, WidestInteger) +
                                 numberFields({1010, 1011}, WidestNumber));
     }},
    {"GlimvarnMessageBox",
     [](Programs&) {
         checkMessageBox("Glimvarn", "Sorry, the clipboard does not contain a bitmap.",
                         framework::MessageBoxButtons::Ok);
     }},
    {"VeskHutchinsonOperator",
     [](Programs& programs) {
         vesk::FormHutchinsonParameters form(programs.vesk(), nullptr);
         checkWindow(form, {});
     }},
    {"VeskMarkovOperator",
     [](Programs& programs) {
         vesk::FormMarkovParameters form(programs.vesk(), nullptr);
         checkWindow(form, {});
     }},
    {"VeskHutchinsonOperatorAfterALongEntry",
     [](Programs& programs) {
         // The inner block ends the answering runner before checkWindow runs. The runner types a
         // long value into cell (2, 3) through the input dialog and accepts it.
         vesk::FormHutchinsonParameters form(programs.vesk(), nullptr);
         {
             const framework::ScopedModalRunner answering([](QDialog& dialog) {
                 dynamic_cast<QInputDialog&>(dialog).setTextValue("99999999999.123456 metres");
                 return static_cast<int>(QDialog::Accepted);
             });
             form.grid().setCurrentCell(2, 3);
             form.grid().editCurrentCell();
         }
         checkWindow(form, {});
     }},
    {"VeskMarkovOperatorAfterNormalize",
     [](Programs& programs) {
         // The table is set back to all ones before the form opens, so the Normalize button has
         // values to change and the grid shows its results.
         for (int row = 1; row <= 3; ++row)
             for (int column = 1; column <= 3; ++column)
                 programs.vesk().setMarkov(column, row, 1.0);
         vesk::FormMarkovParameters form(programs.vesk(), nullptr);
         form.findChild<QPushButton*>(QStringLiteral("CommandNormalize"))->click();
         checkWindow(form, {});
     }},
    {"VeskMusicParameters",
     [](Programs& programs) {
         vesk::FormMusicParameters form(programs.vesk().sound(), nullptr);
         checkWindow(form, NumberFields{{"TextDurationSeconds", WidestNumber},
                                        {"TextTimeStepCount", WidestInteger},
                                        {"TextPitchStepCount", WidestInteger}});
     }},
    {"VeskInputBox",
     [](Programs& programs) {
         // Editing a cell opens an input box, which the runner checks and then rejects.
         vesk::FormHutchinsonParameters form(programs.vesk(), nullptr);
         const auto checking = checkWhileModal();
         form.grid().editCurrentCell();
     }},
    {"FileDialog", [](Programs&) { checkFileDialog(); }},
    {"RenderWindow",
     [](Programs&) {
         render_window::RenderWindow window(
             {"song.wav", -1, {"csound", "song.orc", "song.sco"}, {}});
         checkWindow(window, {});
     }},
    {"VeskMessageBox",
     [](Programs&) { checkMessageBox("Vesk", "Overflow", framework::MessageBoxButtons::Ok); }},
};

// m_ui is declared before m_installed, so it is built first and destroyed last, outliving the
// scope that installs it.
class WindowFit : public ::testing::TestWithParam<WindowCase>
{
protected:
    const bool m_withApplication = framework::ensureApplication() != nullptr;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
};

TEST_P(WindowFit, TextsShowWholeAndControlsDoNotOverlap)
{
    // Without an application no widget can be built, so the case stops here.
    ASSERT_TRUE(m_withApplication);
    Programs programs;
    GetParam().check(programs);
}

// Each case's name becomes its test name, so the names must be unique and valid test identifiers.
INSTANTIATE_TEST_SUITE_P(EveryWindow, WindowFit, ::testing::ValuesIn(Windows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace morvane
