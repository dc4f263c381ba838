/*
 * Drives the main dialog through its controls, command actions and keys. The document behind it
 * has a score that records each dispatch call. A UI-services recorder answers file dialogs from a
 * queue and logs message boxes, help calls and wait cursors. Each test runs a sequence of edits
 * and commands, then checks the document, the window title, the controls, the files in a temporary
 * working directory and the recorded calls. Together the tests cover rule and set-type navigation,
 * taking control values, saving and opening, Iterate and its cancellation, and the help and about
 * commands.
 */
#include "about_dialog.h"
#include "brevok_dialog.h"
#include "brevok_test_support.h"
#include "framework/installed_files.h"
#include "framework/quit_request.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::brevok;
using framework::UiCallKind;
using test_support::RecordingScore;
namespace fs = std::filesystem;

namespace {

// These are the control identifiers that findControl looks up in the dialog. The unnamed entries
// after RuleAdd and SetAdd take the consecutive values that follow them.
enum Control
{
    Axiom = 1000,
    IterationCount = 1002,
    SetName = 1003,
    Symbol = 1004,
    Replacement = 1012,
    CurrentIteration = 1016,
    RuleIndex = 1018,
    RuleCount = 1034,
    SetIndex = 1035,
    SetTypeCount = 1036,
    AutoRescale = 1037,
    RuleAdd = 1006,
    RuleFirst,
    RulePrevious,
    RuleNext,
    RuleLast,
    RuleDelete,
    SetAdd = 1020,
    SetFirst,
    SetPrevious,
    SetNext,
    SetLast,
    SetDelete,
    TableEntry2 = 1014,
    TableEntry3 = 1015,
};

// A complete Iterate ends its score calls with this dispatch identifier, and a stopped Iterate
// never makes it.
constexpr automation::DispId DoModal = 21;

// The main dialog over a document whose score records what it is asked.
class BrevokDialog : public ::testing::Test
{
protected:
    CBrevokic& document() { return m_dialog->document(); }

    // Reads a control as a line edit when it is one and otherwise as a plain text edit, so a test
    // need not know which widget an identifier has.
    std::string text(int id) const
    {
        if (auto* line = framework::findControl<QLineEdit>(*m_dialog, id))
            return line->text().toStdString();
        return framework::findControl<QPlainTextEdit>(*m_dialog, id)->toPlainText().toStdString();
    }
    void type(int id, const QString& text)
    {
        if (auto* line = framework::findControl<QLineEdit>(*m_dialog, id))
            line->setText(text);
        else
            framework::findControl<QPlainTextEdit>(*m_dialog, id)->setPlainText(text);
    }
    void click(int id) { framework::findControl<QPushButton>(*m_dialog, id)->click(); }
    // Commands are found as QAction children whose object name is the command's number.
    void command(CBrevokDlg::Command id)
    {
        m_dialog->findChild<QAction*>(QString::number(id))->trigger();
    }
    // Gives index and count as "index of count". The index is zero-based, so the second of two
    // rules shows as "1 of 2".
    std::string position(int index, int count) const { return text(index) + " of " + text(count); }
    // Returns the texts of every message box shown so far, in order.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : m_ui.callsOf(UiCallKind::MessageBox))
            texts.push_back(call.text);
        return texts;
    }

    // The widgets need the application before anything else is made.
    const bool m_withApplication = framework::ensureApplication() != nullptr;
    // The working directory and the installed recording UI services are declared before the
    // dialog. They therefore exist when the dialog is built and are destroyed only after it.
    test_support::WorkingDirectory m_directory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
    // The document holds the score through a shared Ref, and the test reads the score's recorded
    // notes and calls through this pointer.
    RecordingScore* m_score = new RecordingScore;
    std::unique_ptr<CBrevokDlg> m_dialog =
        std::make_unique<CBrevokDlg>(automation::Ref<CBrevokic>::share(
            new CBrevokic(automation::Ref<automation::Dispatch>::share(m_score))));
};

} // namespace

// A fresh dialog shows zero positions and counts, empty text boxes, a table entry of 0,
// auto-rescale off, and the program's icon at 16 by 16.
TEST_F(BrevokDialog, StartsWithAnEmptyDocument)
{
    EXPECT_EQ(m_dialog->windowTitle(), "Context-Free Brevok Music with Pitch-Class Set Types");
    EXPECT_EQ(position(RuleIndex, RuleCount), "0 of 0");
    EXPECT_EQ(position(SetIndex, SetTypeCount), "0 of 0");
    EXPECT_EQ(position(CurrentIteration, IterationCount), "0 of 0");
    for (const int id : {Axiom, Symbol, Replacement, SetName})
        EXPECT_EQ(text(id), "") << id;
    EXPECT_EQ(text(TableEntry2), "0");
    EXPECT_FALSE(framework::findControl<QCheckBox>(*m_dialog, AutoRescale)->isChecked());
    const QImage icon = framework::programIcon("brevok").pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(m_dialog->windowIcon().pixmap(16, 16).toImage(), icon);
}

// The title names the document as its file is named, in UTF-8; typed text
// is kept as UTF-8.
TEST_F(BrevokDialog, ADocumentInAUtf8FolderIsTitledAsItsFileIsNamed)
{
    // The folder and file names hold non-ASCII letters as UTF-8 bytes, so the title is compared
    // with the path decoded from UTF-8.
    const std::string folder = m_directory.file("Lieder f\xC3\xBCr Anna");
    fs::create_directory(folder);
    const std::string path = folder + "/St\xC3\xA4ndchen.bvk";
    type(Axiom, QString::fromUtf8("a \xC3\xA4"));
    m_ui.queueFileDialogAnswer(path);
    command(CBrevokDlg::FileSaveAs);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(m_dialog->windowTitle(), QString::fromUtf8(path));

    // New and then Open of the saved file show that the typed axiom went to disk as UTF-8 and
    // comes back unchanged.
    command(CBrevokDlg::FileNew);
    m_ui.queueFileDialogAnswer(path);
    command(CBrevokDlg::FileOpen);
    EXPECT_EQ(m_dialog->windowTitle(), QString::fromUtf8(path));
    EXPECT_EQ(document().axiom(), "a \xC3\xA4");
    EXPECT_EQ(text(Axiom), "a \xC3\xA4");
}

TEST_F(BrevokDialog, AddTakesTheTypedRuleAndShowsTheNewOneLast)
{
    type(Symbol, "a");
    type(Replacement, "n +s1 a");
    click(RuleAdd);
    EXPECT_EQ(position(RuleIndex, RuleCount), "0 of 1");
    ASSERT_EQ(document().lsystem().rules.size(), 1u);
    EXPECT_EQ(document().replacementRule("a"), "n +s1 a");

    // The second Add stores the edited replacement into the rule shown. It then moves to a new,
    // empty rule at the end, which is why the boxes are empty.
    type(Replacement, "n a");
    click(RuleAdd);
    EXPECT_EQ(position(RuleIndex, RuleCount), "1 of 2");
    EXPECT_EQ(text(Symbol), "");
    EXPECT_EQ(text(Replacement), "");
    EXPECT_EQ(document().replacementRule("a"), "n a");

    // Line ends in the replacement are kept as the program's CR LF.
    type(Symbol, "b");
    type(Replacement, "x\ny");
    // Moving to the first rule takes the edits of the rule shown before switching. So rule b is
    // stored with its line feed turned into CR LF, and the boxes then show rule a.
    click(RuleFirst);
    EXPECT_EQ(document().replacementRule("b"), "x\r\ny");
    EXPECT_EQ(text(Symbol), "a");
}

TEST_F(BrevokDialog, MovingStaysInsideTheListAndDeleteDropsTheEdits)
{
    // Each Add shows a new empty rule, and the symbol typed into it is taken by the next click.
    // Three Adds with three symbols therefore leave rules a, b and c.
    for (const char* symbol : {"a", "b", "c"}) {
        click(RuleAdd);
        type(Symbol, symbol);
    }
    click(RuleNext);
    EXPECT_EQ(position(RuleIndex, RuleCount), "2 of 3");
    EXPECT_EQ(text(Symbol), "c");
    click(RuleFirst);
    // Previous at the first rule, like Next at the last, leaves the position as it is.
    click(RulePrevious);
    EXPECT_EQ(position(RuleIndex, RuleCount), "0 of 3");
    click(RuleNext);
    EXPECT_EQ(text(Symbol), "b");

    click(RuleLast);
    type(Symbol, "lost");
    // Delete drops the typed "lost" together with the rule it was typed into, without storing it,
    // and shows the rule before.
    click(RuleDelete);
    EXPECT_EQ(position(RuleIndex, RuleCount), "1 of 2");
    EXPECT_EQ(text(Symbol), "b");

    // Three Deletes on two rules show that Delete on an empty list does nothing.
    click(RuleDelete);
    click(RuleDelete);
    click(RuleDelete);
    EXPECT_EQ(position(RuleIndex, RuleCount), "0 of 0");
    EXPECT_TRUE(document().lsystem().rules.empty());
}

TEST_F(BrevokDialog, TableBoxesAreTruncatedIntoTheSetType)
{
    click(SetAdd);
    type(SetName, "major");
    // The boxes take decimal text, and the set type keeps entries truncated toward zero. So 2.9
    // gives 2 and -2.9 gives -2, and the boxes are then rewritten with the stored values.
    type(TableEntry2, "2.9");
    type(TableEntry3, "-2.9");
    click(SetFirst);
    ASSERT_EQ(document().lsystem().setTypes.size(), 1u);
    const CPitchClassTransformation& setType = document().lsystem().setTypes[0];
    EXPECT_EQ(setType.symbol, "major");
    EXPECT_EQ(setType.table[2], 2);
    EXPECT_EQ(setType.table[3], -2);
    EXPECT_EQ(text(TableEntry2), "2");
    EXPECT_EQ(text(TableEntry3), "-2");
}

// A table shorter than twelve entries, which only a document file brings,
// shows zeros past its end and grows only for a value typed there.
TEST_F(BrevokDialog, AShortTableIsNeitherReadNorWrittenPastItsEnd)
{
    CPitchClassTransformation shortType;
    shortType.symbol = "short";
    shortType.table = {5, 6};
    document().lsystem().setTypes.push_back(shortType);
    m_dialog->reload();
    EXPECT_EQ(text(1005), "5");
    EXPECT_EQ(text(1033), "0");
    // Taking controls that were not changed leaves the two-entry table as it is, so the zeros
    // shown past its end are not written back.
    ASSERT_TRUE(m_dialog->takeControls());
    EXPECT_EQ(document().lsystem().setTypes[0].table, (std::vector<std::int32_t>{5, 6}));
    // Typing into entry 3 grows the table to four entries, and entry 2 is filled with zero.
    type(TableEntry3, "4");
    ASSERT_TRUE(m_dialog->takeControls());
    EXPECT_EQ(document().lsystem().setTypes[0].table, (std::vector<std::int32_t>{5, 6, 0, 4}));
}

TEST_F(BrevokDialog, ABadBoxStopsTheExchangeButNotTheCommand)
{
    document().setFilename("song.bvk");
    type(Axiom, "changed");
    type(IterationCount, "many");
    // A count that is not an integer stops the exchange before any value is taken, so the axiom
    // stays empty. The Save command itself still runs and writes the file.
    command(CBrevokDlg::FileSave);
    EXPECT_EQ(document().axiom(), "");
    EXPECT_EQ(messages(), std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(m_ui.callsOf(UiCallKind::MessageBox)[0].caption, "Brevok");
    EXPECT_TRUE(fs::exists("song.bvk")) << "the save still runs";

    type(IterationCount, "2");
    // Once the count is valid, the next button click takes every control, including the axiom
    // typed earlier.
    click(SetAdd);
    EXPECT_EQ(document().axiom(), "changed");
    type(Axiom, "later");
    type(TableEntry2, "two");
    // takeControls returns false for a table box that is not a number. The axiom typed alongside
    // it is not taken either.
    EXPECT_FALSE(m_dialog->takeControls());
    EXPECT_EQ(messages().back(), "Please enter a number.");
    EXPECT_EQ(document().axiom(), "changed");
}

TEST_F(BrevokDialog, NewEmptiesTheDocumentAndDropsTheEdits)
{
    click(RuleAdd);
    type(Symbol, "a");
    click(RuleFirst);
    type(Axiom, "typed");
    // New clears both the boxes and the document, dropping the rule and the typed axiom.
    command(CBrevokDlg::FileNew);
    EXPECT_EQ(text(Axiom), "");
    EXPECT_EQ(position(RuleIndex, RuleCount), "0 of 0");
    EXPECT_TRUE(document().lsystem().rules.empty());
}

TEST_F(BrevokDialog, EnterEndsTheDialogAfterTakingTheControlsAndEscapeWithout)
{
    // run installs a modal runner that shows the dialog, clears its result, plays the given input
    // and returns the result. It then runs the dialog as the main dialog through that runner.
    const auto run = [&](const std::function<void(QDialog&)>& play) {
        const framework::ScopedModalRunner runner([&](QDialog& dialog) {
            dialog.show();
            dialog.setResult(0);
            play(dialog);
            return dialog.result();
        });
        return framework::runMainDialog(*m_dialog);
    };
    type(Axiom, "kept");
    // Return in the replacement box ends the dialog with IdOk, and only after the axiom has been
    // taken.
    EXPECT_EQ(run([&](QDialog&) {
                  auto* box = framework::findControl<QPlainTextEdit>(*m_dialog, Replacement);
                  QTest::keyClick(box, Qt::Key_Return);
              }),
              framework::IdOk);
    EXPECT_EQ(document().axiom(), "kept");

    type(Axiom, "dropped");
    // Escape ends the dialog with IdCancel without taking the newly typed axiom.
    EXPECT_EQ(run([](QDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }),
              framework::IdCancel);
    EXPECT_EQ(document().axiom(), "kept");

    // A bad box keeps the dialog open.
    type(IterationCount, "x");
    // With a bad count, Return shows the message and does not end the dialog, so the result stays
    // at the 0 the runner set.
    EXPECT_EQ(run([&](QDialog&) {
                  QTest::keyClick(framework::findControl<QLineEdit>(*m_dialog, Axiom),
                                  Qt::Key_Return);
              }),
              0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"Please enter an integer."}));

    // Quit ends the dialog with IdCancel.
    EXPECT_EQ(run([&](QDialog&) { command(CBrevokDlg::FileQuit); }), framework::IdCancel);
}

TEST_F(BrevokDialog, AWaitingQuitRequestClosesTheDialogAtOnce)
{
    bool shown = false;
    const framework::ScopedModalRunner runner([&](QDialog&) {
        shown = true;
        return 1;
    });
    // A quit request posted before the dialog runs ends it with IdCancel without showing it, and
    // the request is used up.
    framework::postQuitRequest(0);
    EXPECT_EQ(framework::runMainDialog(*m_dialog), framework::IdCancel);
    EXPECT_FALSE(shown);
    EXPECT_FALSE(framework::takeQuitRequest());
}

TEST_F(BrevokDialog, SaveAsAndOpenGoThroughTheFileDialogs)
{
    type(Axiom, "a b");
    type(IterationCount, "3");
    m_ui.queueFileDialogAnswer(m_directory.file("song.bvk"));
    command(CBrevokDlg::FileSaveAs);
    const auto dialogs = m_ui.callsOf(UiCallKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].fileDialog.save);
    EXPECT_EQ(dialogs[0].fileDialog.filter, "Brevokic files (*.bvk)|*.bvk|All files (*.*)|*.*|");
    EXPECT_EQ(dialogs[0].fileDialog.defaultExtension, "bvk");
    EXPECT_EQ(dialogs[0].fileDialog.initialName, "*.bvk");
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), m_directory.file("song.bvk"));
    EXPECT_TRUE(fs::exists("song.bvk"));

    command(CBrevokDlg::FileNew);
    // The nullopt answer cancels the open dialog, which leaves the new document as it is.
    m_ui.queueFileDialogAnswer(std::nullopt);
    command(CBrevokDlg::FileOpen);
    EXPECT_EQ(text(Axiom), "");
    m_ui.queueFileDialogAnswer(m_directory.file("song.bvk"));
    command(CBrevokDlg::FileOpen);
    EXPECT_FALSE(m_ui.callsOf(UiCallKind::FileDialog).back().fileDialog.save);
    EXPECT_EQ(text(Axiom), "a b");
    EXPECT_EQ(text(IterationCount), "3");
    EXPECT_EQ(document().filename(), m_directory.file("song.bvk"));
    EXPECT_TRUE(messages().empty());
}

// A Save as that fails, to a folder that does not exist or to a device that
// takes nothing, is reported; the window and the document keep the name
// they had, and the next Save writes the file that it names.
TEST_F(BrevokDialog, AFailedSaveAsKeepsTheTitleAndSaveWritesTheOldFile)
{
    const std::string song = m_directory.file("song.bvk");
    m_ui.queueFileDialogAnswer(song);
    command(CBrevokDlg::FileSaveAs);
    ASSERT_EQ(m_dialog->windowTitle().toStdString(), song);

    const std::string missing = m_directory.file("no such folder/new.bvk");
    // A folder that does not exist and a device that reports a full disk each fail the Save as,
    // each with its own message.
    for (const std::string& target : {missing, std::string("/dev/full")}) {
        m_ui.queueFileDialogAnswer(target);
        command(CBrevokDlg::FileSaveAs);
        EXPECT_EQ(m_dialog->windowTitle().toStdString(), song) << target;
        EXPECT_EQ(document().filename(), song) << target;
    }
    const auto boxes = m_ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, m_directory.file("no such folder") + " was not found.");
    EXPECT_EQ(boxes[1].text, "Disk full while accessing /dev/full.");
    EXPECT_EQ(boxes[1].icon, framework::MessageBoxIcon::Stop);

    type(Axiom, "n +s1 n");
    command(CBrevokDlg::FileSave);
    // The three Save as commands account for all three file dialogs. Save asks for none because
    // the document kept its name.
    EXPECT_EQ(m_ui.callsOf(UiCallKind::FileDialog).size(), 3u) << "no dialog for a named document";
    EXPECT_NE(test_support::readFile(song).find("n +s1 n"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_directory.file("no such folder")));
}

// A document that was never saved keeps its lack of a name: its title stays
// the dialog's caption and Save asks for a name again. Iterate, whose first
// save failed so, asks once more for the save after the run, when the wait
// is over, and keeps the result under the name then chosen.
TEST_F(BrevokDialog, AFailedSaveAsOfANewDocumentLeavesItWithoutAName)
{
    const std::string missing = m_directory.file("no such folder/new.bvk");
    m_ui.queueFileDialogAnswer(missing);
    command(CBrevokDlg::FileSaveAs);
    EXPECT_EQ(m_dialog->windowTitle(), CBrevokDlg::Caption);
    EXPECT_EQ(document().filename(), "");
    m_ui.queueFileDialogAnswer(std::nullopt);
    // Save on a document that is still unnamed asks for a name again, and the cancelled answer
    // saves nothing.
    command(CBrevokDlg::FileSave);
    EXPECT_EQ(m_ui.callsOf(UiCallKind::FileDialog).size(), 2u);

    m_ui.clearCalls();
    const std::string song = m_directory.file("song.bvk");
    // Two answers are queued for Iterate. The missing folder fails the first save, which a message
    // box reports. The second answer is asked for after the wait cursor ends, and it names the
    // file that receives the result.
    m_ui.queueFileDialogAnswer(missing);
    m_ui.queueFileDialogAnswer(song);
    type(Axiom, "n +s1 n");
    command(CBrevokDlg::MusicIterate);
    std::vector<UiCallKind> kinds;
    for (const auto& call : m_ui.calls())
        kinds.push_back(call.kind);
    EXPECT_EQ(kinds, (std::vector<UiCallKind>{UiCallKind::FileDialog, UiCallKind::MessageBox,
                                              UiCallKind::BeginWaitCursor,
                                              UiCallKind::EndWaitCursor, UiCallKind::FileDialog}));
    EXPECT_EQ(document().filename(), song);
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), song);
    EXPECT_NE(test_support::readFile(song).find("n +s1 n"), std::string::npos);
    // The axiom's two n words send two notes, and the score is then shown.
    EXPECT_EQ(m_score->notes().size(), 2u);
    EXPECT_EQ(m_score->calls().back().id, DoModal);
}

TEST_F(BrevokDialog, AFailedCommandReportsItsOwnMessageAndTheDialogGoesOn)
{
    // This is a four-byte file that ends before a whole document. Reading it fails with a
    // past-the-end message, and the title keeps the caption.
    test_support::writeFile("broken.bvk", test_support::bytes("01 00 01 00"));
    m_ui.queueFileDialogAnswer(m_directory.file("broken.bvk"));
    command(CBrevokDlg::FileOpen);
    const auto boxes = m_ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, framework::MessageBoxIcon::Stop);
    EXPECT_EQ(boxes[0].text,
              "An attempt was made to access " + m_directory.file("broken.bvk") + " past its end.");
    EXPECT_EQ(m_dialog->windowTitle(), CBrevokDlg::Caption);
}

TEST_F(BrevokDialog, IterateSavesIteratesSavesAgainAndShowsTheScore)
{
    document().setFilename("song.bvk");
    type(Axiom, "n +s1 n");
    command(CBrevokDlg::MusicIterate);
    EXPECT_TRUE(messages().empty());
    // With the iteration count still 0, the target work file holds the axiom as typed, and its two
    // n words send two notes.
    EXPECT_EQ(test_support::readFile("Target.tmp"), "n +s1 n");
    EXPECT_EQ(m_score->notes().size(), 2u);
    EXPECT_EQ(m_score->calls().back().id, DoModal);

    const auto calls = m_ui.calls();
    // A named document asks for no file and shows no message, so the only UI calls are the wait
    // cursor turned on and off.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, UiCallKind::BeginWaitCursor);
    EXPECT_EQ(calls[1].kind, UiCallKind::EndWaitCursor);
}

// Iterate on a rule set that explodes runs until the user stops it: Escape
// or the close box, which reach the dialog through its events while the run
// goes on. Commands and Enter wait meanwhile; the dialog stays open and says
// that the run was stopped, and the next Iterate runs to its end.
TEST_F(BrevokDialog, EscapeOrTheCloseBoxStopIterateAndTheDialogStaysOpen)
{
    // The two ways of stopping tried in turn are Escape on the dialog and closing its window.
    const std::function<void()> stops[] = {
        [&] { QTest::keyClick(m_dialog.get(), Qt::Key_Escape); },
        [&] { m_dialog->close(); },
    };
    document().setFilename("song.bvk");
    m_dialog->show();
    for (const auto& stop : stops) {
        type(Axiom, "A");
        type(IterationCount, "40");
        type(Symbol, "A");
        // The rule A to "n A A" doubles the A words every generation for 40 generations, so the
        // run is still going when the timer fires.
        type(Replacement, "n A A");
        click(RuleAdd);
        // The timer fires during the run, when the run lets events through. New and Return come
        // first, and the checks below show that neither acted while Iterate ran.
        QTimer::singleShot(0, m_dialog.get(), [&] {
            command(CBrevokDlg::FileNew);
            QTest::keyClick(m_dialog.get(), Qt::Key_Return);
            stop();
        });
        m_ui.clearCalls();
        command(CBrevokDlg::MusicIterate);

        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(document().axiom(), "A");
        EXPECT_EQ(messages(), std::vector<std::string>{"Iterate was stopped."});
        const auto calls = m_ui.calls();
        // The three UI calls are the wait cursor turned on and off and an information message
        // saying the run was stopped. No score is shown, and both work files are gone.
        ASSERT_EQ(calls.size(), 3u);
        EXPECT_EQ(calls[1].kind, UiCallKind::EndWaitCursor);
        EXPECT_EQ(calls[2].icon, framework::MessageBoxIcon::Information);
        EXPECT_EQ(m_score->countOf(DoModal), 0u);
        EXPECT_FALSE(fs::exists("Source.tmp"));
        EXPECT_FALSE(fs::exists("Target.tmp"));
        // The rule is deleted so that the next pass adds it afresh to an empty list.
        click(RuleDelete);
    }

    // With the rule gone, the next Iterate runs to its end and shows the score.
    type(Axiom, "n +s1 n");
    command(CBrevokDlg::MusicIterate);
    EXPECT_EQ(m_score->notes().size(), 2u);
    EXPECT_EQ(m_score->calls().back().id, DoModal);
}

TEST_F(BrevokDialog, ANewDocumentAsksForANameBeforeItIsSavedAndCancelCancelsTheCommand)
{
    type(Axiom, "n +s1 n");
    // Iterate and Save on an unnamed document each ask for a name with a save dialog. A cancelled
    // answer ends the command with nothing written, sent or reported.
    for (const auto id : {CBrevokDlg::MusicIterate, CBrevokDlg::FileSave}) {
        m_ui.queueFileDialogAnswer(std::nullopt);
        command(id);
    }
    const auto asked = m_ui.callsOf(UiCallKind::FileDialog);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].fileDialog.save);
    EXPECT_TRUE(asked[1].fileDialog.save);
    EXPECT_TRUE(m_score->calls().empty()) << "nothing iterated, nothing shown";
    EXPECT_TRUE(fs::is_empty(m_directory.path()));
    EXPECT_TRUE(messages().empty());

    // Given a name, Iterate saves under it, retitles the window, runs and shows the score.
    m_ui.queueFileDialogAnswer(m_directory.file("song.bvk"));
    command(CBrevokDlg::MusicIterate);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(document().filename(), m_directory.file("song.bvk"));
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), m_directory.file("song.bvk"));
    EXPECT_TRUE(fs::exists("song.bvk"));
    EXPECT_EQ(m_score->notes().size(), 2u);
    EXPECT_EQ(m_score->calls().back().id, DoModal);
}

TEST_F(BrevokDialog, HelpAndAboutOpenTheHelpPageAndTheAboutBox)
{
    command(CBrevokDlg::HelpHelp);
    bool aboutShown = false;
    // The about box is checked from inside the modal runner: its type, title and 32 by 32 icon.
    // Control 1020 leaves the result at 0, and control 1 ends the box with its result.
    const framework::ScopedModalRunner runner([&](QDialog& dialog) {
        aboutShown = true;
        EXPECT_NE(dynamic_cast<CBrevokAboutDlg*>(&dialog), nullptr);
        EXPECT_EQ(dialog.windowTitle(), "About Brevok Music");
        const auto* icon = dialog.findChild<QLabel*>(CBrevokAboutDlg::ProgramIconName);
        EXPECT_EQ(icon->pixmap().toImage(),
                  framework::programIcon("brevok").pixmap(32, 32).toImage());
        dialog.setResult(0);
        framework::findControl<QPushButton>(dialog, 1020)->click();
        EXPECT_EQ(dialog.result(), 0);
        framework::findControl<QPushButton>(dialog, 1)->click();
        return dialog.result();
    });
    command(CBrevokDlg::HelpAbout);
    EXPECT_TRUE(aboutShown);
    const auto help = m_ui.callsOf(UiCallKind::ShowHelp);
    // There are two help calls, one from the Help command and one from inside the about box. Both
    // open the same installed page with the program's caption.
    ASSERT_EQ(help.size(), 2u);
    for (const auto& call : help) {
        EXPECT_EQ(call.file, framework::helpPagePath("Morvane.htm"));
        EXPECT_EQ(call.caption, "Brevok");
    }
    EXPECT_TRUE(fs::is_regular_file(help[0].file)) << "installed with the program";
}
