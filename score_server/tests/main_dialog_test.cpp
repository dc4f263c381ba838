/*
 * Drives the Palvero score window through its menu commands, each triggered by its numeric id
 * inside the ScoreWindowTest fixture. The fixture's recorder logs every message box, file dialog,
 * shell launch, help request and Csound start, and it hands back answers the test queued
 * beforehand. A typical test sets up the score, queues the answer that a command will consume,
 * triggers the command, and then checks the recorded calls, the notes and file names of the score,
 * the window title and the files on disk. A title other than TemplateCaption is read as proof that
 * the command refreshed the window. Some cases run under a lowered file-size limit or as an
 * unprivileged user, so that write and permission failures can be reached.
 */
#include "framework/message_template.h"
#include "framework/process_start.h"
#include "framework/render_lock.h"
#include "framework/tests/file_size_limit.h"
#include "framework/tests/unprivileged_run.h"
#include "framework/tests/untouched_files.h"
#include "framework/widgets/modal_runner.h"
#include "score_file_types.h"
#include "score_window_fixture.h"

#include <QMenu>
#include <QMenuBar>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>

using namespace morvane;
using namespace morvane::palvero;
using framework::IdNo;
using framework::IdYes;
using framework::MessageBoxButtons;
using framework::MessageBoxIcon;
using framework::UiCallKind;
using palvero::test_support::ScoreWindowTest;

namespace {

// Each filter is made of description and pattern pairs separated by '|' and closed by '||'. The
// tests compare whole strings, so the order of the types matters.
constexpr const char* ScoreFilter = "Morvane score (*.osc)|*.osc|All files (*.*)|*.*||";
constexpr const char* ImportFilter =
    "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Csound orchestra (*.orc)|*.orc|"
    "Midifile (*.mid)|*.mid|Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";
constexpr const char* SaveAsFilter =
    "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Csound orchestra (*.orc)|*.orc|"
    "Midifile (*.mid)|*.mid|Data (*.dat)|*.dat|Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";
// Export lists Data before Midifile, unlike Save as.
constexpr const char* ExportFilter =
    "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Csound orchestra (*.orc)|*.orc|"
    "Data (*.dat)|*.dat|Midifile (*.mid)|*.mid|Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";
constexpr const char* CsoundScoreFilter = "Csound score (*.sco)|*.sco|All files (*.*)|*.*||";
constexpr const char* CsoundOrchestraFilter =
    "Csound orchestra (*.orc)|*.orc|All files (*.*)|*.*||";
constexpr const char* MidiFilter = "Midifile (*.mid)|*.mid|All files (*.*)|*.*||";

// The window title expected before any refresh. Tests reset the title to it and take any other
// title as proof of a refresh.
constexpr const char* TemplateCaption = "Velmorak";

// The tests rely on these two notes by count. The second one starts at 5, which Scale actual to
// target is expected to move to 240.
void addNotes(CScore& score)
{
    score.noteAdd(1, 0, 1, 8, 60, 0);
    score.noteAdd(2, 5, 2, 9, 70, 0.5);
}

// Builds one line per menu: the menu's title, then each item as " text=objectName", or " -" for a
// separator. The object name holds the command id that the tests trigger.
std::string menuText(const QMenuBar& bar)
{
    std::string text;
    for (QAction* menuAction : bar.actions()) {
        text += menuAction->text().toStdString() + ":";
        for (QAction* item : menuAction->menu()->actions())
            text += item->isSeparator()
                        ? std::string(" -")
                        : " " + item->text().toStdString() + "=" + item->objectName().toStdString();
        text += "\n";
    }
    return text;
}

// The command's one message box, which tells of a failure: the score
// server's caption, an OK button and the stop icon.
void expectOneFailureBox(const framework::RecordingUiServices& recorder, const std::string& text)
{
    // A failed ASSERT here returns only from this helper, and the caller goes on with its
    // remaining checks.
    const auto messages = recorder.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text);
    EXPECT_EQ(messages[0].caption, "PALVERO");
    EXPECT_EQ(messages[0].buttons, MessageBoxButtons::Ok);
    EXPECT_EQ(messages[0].icon, MessageBoxIcon::Stop);
}

// Runs `run` while this process may give a file at most `bytes` bytes; 0
// leaves the limit as it is.
void withFileSizeLimit(rlim_t bytes, const std::function<void()>& run)
{
    // The limit is held in an optional so that it is set only for a nonzero size. It is destroyed
    // when this function returns, after run.
    std::optional<framework::test_support::FileSizeLimit> limit;
    if (bytes != 0)
        limit.emplace(bytes);
    run();
}

} // namespace

TEST_F(ScoreWindowTest, MenuHoldsEveryCommandInOrder)
{
    const QMenuBar* bar = window.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(menuText(*bar),
              "File: New...=57600 Open...=57601 Save...=57603 Save as...=32774 Close=57602 - "
              "Import...=32775 Export...=32776\n"
              "Functions: Import...=32802 Export...=32806 - Edit=32780 Delete all=32805\n"
              "Orchestra: Import...=32803 Export...=32807 - Edit=32786 Delete all=32778\n"
              "Score: Import...=32808 Export...=32809 - Scale...=32784 Scale actual to "
              "target=32801 - Edit...=32782 Delete all notes=32800 - VRML display...=32804 - "
              "Options...=32787\n"
              "Midifile: Import...=32810 Export...=32811 - Play...=32793 Edit...=32794\n"
              "Soundfile: Render=32797 - Play...=32795 Edit...=32796 - Options...=32785\n"
              "Help: About Palvero...=32798 Csound help...=32799\n");
    // Building the menu does not refresh the title.
    EXPECT_EQ(title(), TemplateCaption);
}

TEST_F(ScoreWindowTest, FileDialogsAskWithTheirFiltersAndCancelDoesNothing)
{
    addNotes(*score);
    const std::string name = score->filename();
    const struct
    {
        int id;
        bool save;
        const char* filter;
        const char* defaultExtension;
        std::string initialName;
    } cases[] = {
        {57600, true, ScoreFilter, "osc", name},   {57601, false, ImportFilter, "", ""},
        {32774, true, SaveAsFilter, "osc", name},  {32775, false, ImportFilter, "", ""},
        {32776, true, ExportFilter, "", ""},       {32802, false, CsoundScoreFilter, "", ""},
        {32806, true, CsoundScoreFilter, "", ""},  {32803, false, CsoundOrchestraFilter, "", ""},
        {32808, false, CsoundScoreFilter, "", ""}, {32810, false, MidiFilter, "", ""},
    };
    for (const auto& entry : cases) {
        // Each command runs twice, once with no answer, as for a cancelled dialog, and once with
        // an empty name. Both runs must leave the notes, the name and the title unchanged.
        for (std::optional<std::string> answer :
             {std::optional<std::string>(), std::optional<std::string>("")}) {
            SCOPED_TRACE(entry.id);
            recorder.clearCalls();
            recorder.queueFileDialogAnswer(answer);
            trigger(entry.id);
            const auto calls = recorder.calls();
            // The dialog must be the command's only UI call, so neither answer may lead to a
            // message box.
            ASSERT_EQ(calls.size(), 1u);
            ASSERT_EQ(calls[0].kind, UiCallKind::FileDialog);
            EXPECT_EQ(calls[0].fileDialog.save, entry.save);
            EXPECT_EQ(calls[0].fileDialog.filter, entry.filter);
            EXPECT_EQ(calls[0].fileDialog.defaultExtension, entry.defaultExtension);
            // Only New and Save as offer the score's current name and the "osc" extension.
            EXPECT_EQ(calls[0].fileDialog.initialName, entry.initialName);
            EXPECT_EQ(score->noteCount(), 2);
            EXPECT_EQ(score->filename(), name);
            EXPECT_EQ(title(), TemplateCaption);
        }
    }
    // None of the twenty cancelled runs wrote into the test directory.
    EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(ScoreWindowTest, NewStartsAnEmptyScoreSavedUnderTheChosenName)
{
    addNotes(*score);
    score->setFunctions("f1 0 8 10 1");
    const std::string path = directory.file("fresh.osc");
    recorder.queueFileDialogAnswer(path);
    // New clears the notes and functions, takes the chosen name and writes the empty score there
    // at once.
    trigger(57600);
    EXPECT_EQ(score->noteCount(), 0);
    EXPECT_EQ(score->functions(), "");
    EXPECT_EQ(score->filename(), path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(title(), "Morvane Palvero " + path + " 0 notes");
}

// Save as, New and Export write only files of a type that a writer knows
// and say so of any other name; Save as takes a name with ".osc" in it only
// for an archive that it wrote there, so that the title and the next Save
// and Render name what is on disk. A failed Save as shows why and keeps the
// name.
TEST_F(ScoreWindowTest, SaveAsNewAndExportWriteKnownTypesAndTakeOnlyAWrittenArchivesName)
{
    // The ids match the menu's New, Save as and Export items.
    constexpr int New = 57600, SaveAs = 32774, Export = 32776;
    addNotes(*score);
    const std::string original = directory.file("original.osc");
    score->setFilename(original);
    const std::string renamed = directory.file("b.osc");
    // The message a file of unknown type is expected to produce, with the path filled into the
    // template.
    const auto unwritten = [](const std::string& path) {
        return framework::fillMessageTemplate(UnwrittenTypeMessage, path);
    };
    const struct
    {
        int id;
        std::string path;
        std::string filename;
        // The one message shown; none when the file was written.
        std::string message;
    } cases[] = {
        {SaveAs, directory.file("My.Song"), original, unwritten(directory.file("My.Song"))},
        {SaveAs, directory.file("Song v1.2"), original, unwritten(directory.file("Song v1.2"))},
        {SaveAs, directory.file("take.osc.bak"), original,
         unwritten(directory.file("take.osc.bak"))},
        {SaveAs, directory.file("take.wav"), original, unwritten(directory.file("take.wav"))},
        {SaveAs, directory.file("a.sco"), original, ""},
        {SaveAs, directory.file("A.OSC"), original, ""},
        {Export, directory.file("notes.txt"), original, unwritten(directory.file("notes.txt"))},
        {Export, directory.file("dump.mvl"), original, ""},
        {New, directory.file("fresh.Song"), original, unwritten(directory.file("fresh.Song"))},
        {SaveAs, renamed, renamed, ""},
        {SaveAs, directory.file("missing/x.osc"), renamed,
         directory.file("missing") + " was not found."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.path);
        recorder.clearCalls();
        recorder.queueFileDialogAnswer(entry.path);
        trigger(entry.id);
        if (entry.message.empty())
            EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
        else
            expectOneFailureBox(recorder, entry.message);
        // A file is expected to exist afterwards exactly when no message is expected.
        EXPECT_EQ(std::filesystem::exists(entry.path), entry.message.empty());
        EXPECT_EQ(score->filename(), entry.filename);
        EXPECT_EQ(title(), "Morvane Palvero " + entry.filename + " 2 notes");
        EXPECT_EQ(score->noteCount(), 2);
    }

    // renamed is removed so that Save must write it again under the name that was taken. original
    // was only ever a name and must still be absent.
    std::filesystem::remove(renamed);
    recorder.clearCalls();
    trigger(57603);
    EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
    // A separate CScore reads the file back and reports it as its own filename, which shows that
    // an archive was written there.
    const auto reread = automation::Ref<CScore>::share(new CScore);
    ASSERT_EQ(reread->importFile(renamed), 0);
    EXPECT_EQ(reread->filename(), renamed);
    EXPECT_FALSE(std::filesystem::exists(original));
}

// A score that was never saved, or was closed, is saved through the save
// dialog, which offers its name: a file of that name in the current folder
// is left alone unless the user chooses it there.
TEST_F(ScoreWindowTest, SaveOfAScoreNeverSavedAsksWhereAndLeavesAFileOfItsName)
{
    addNotes(*score);
    const std::string defaultName = score->filename();
    // A file bearing the default name is written first. Save must never write over it without the
    // user choosing it in the dialog.
    std::ofstream(defaultName) << "another score";
    const auto expectOneSaveDialog = [&](const std::string& initialName) {
        const auto dialogs = recorder.callsOf(UiCallKind::FileDialog);
        ASSERT_EQ(dialogs.size(), 1u);
        EXPECT_TRUE(dialogs[0].fileDialog.save);
        EXPECT_EQ(dialogs[0].fileDialog.filter, SaveAsFilter);
        EXPECT_EQ(dialogs[0].fileDialog.defaultExtension, "osc");
        EXPECT_EQ(dialogs[0].fileDialog.initialName, initialName);
    };

    // With no answer queued, the first Save only shows the dialog, which offers the default name.
    trigger(57603);
    expectOneSaveDialog(defaultName);
    const std::string chosen = directory.file("mine.osc");
    recorder.clearCalls();
    recorder.queueFileDialogAnswer(chosen);
    // The dialog still offers the default name, and the chosen file becomes the score's name.
    trigger(57603);
    expectOneSaveDialog(defaultName);
    EXPECT_TRUE(std::filesystem::exists(chosen));
    EXPECT_EQ(score->filename(), chosen);
    EXPECT_EQ(title(), "Morvane Palvero " + chosen + " 2 notes");

    recorder.clearCalls();
    // Once the score has been saved, Save writes straight to its name without asking.
    trigger(57603);
    EXPECT_TRUE(recorder.callsOf(UiCallKind::FileDialog).empty());

    // Close makes the score count as never saved again, so the next Save asks, offering the name
    // the score has after Close.
    trigger(57602);
    recorder.clearCalls();
    trigger(57603);
    expectOneSaveDialog(score->filename());
    std::ifstream kept(defaultName);
    // The file that was written first still holds its text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "another score");
    EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
}

// Output file names that the score's name derived follow it to a new name
// (Save as, Open or Import of an archive), as new names derive them: in
// place of the name's own last extension. Names the user chose stay, and a
// failed Save as gives every name back.
TEST_F(ScoreWindowTest, OutputNamesFollowTheScoresNameUnlessChosen)
{
    addNotes(*score);
    const auto saveAs = [&](const std::string& path) {
        recorder.queueFileDialogAnswer(path);
        trigger(32774);
    };
    const auto expectNames = [&](const std::string& midi, const std::string& sound) {
        EXPECT_EQ(score->outputMidiFilename(), midi);
        EXPECT_EQ(score->outputSoundFilename(), sound);
    };
    score->setFilename(directory.file("take1.osc"));
    // A name is derived by replacing the score name's last extension, so take1.osc gives take1.mid
    // and take1.wav.
    expectNames(directory.file("take1.mid"), directory.file("take1.wav"));
    saveAs(directory.file("take2.osc"));
    expectNames(directory.file("take2.mid"), directory.file("take2.wav"));
    // Setting the sound name marks it as chosen, so the next Save as moves only the MIDI name.
    // song.backup.osc gives song.backup.mid, and the first dot is kept.
    score->setOutputSoundFilename(directory.file("mytake.wav"));
    saveAs(directory.file("song.backup.osc"));
    expectNames(directory.file("song.backup.mid"), directory.file("mytake.wav"));
    // A Save as into a missing folder fails and keeps the filename and both output names.
    saveAs(directory.file("missing/take4.osc"));
    EXPECT_EQ(score->filename(), directory.file("song.backup.osc"));
    expectNames(directory.file("song.backup.mid"), directory.file("mytake.wav"));

    // Archives that store other files' names: derived by this program, by
    // the first-dot rule of earlier ones, and chosen.
    const struct
    {
        std::string storedName;
        std::string storedMidi;
        std::string storedSound;
        int command;
        std::string midi;
        std::string sound;
    } cases[] = {
        {directory.file("elsewhere/song.osc"), directory.file("elsewhere/song.mid"),
         directory.file("elsewhere/song.wav"), 57601, directory.file("copy.mid"),
         directory.file("copy.wav")},
        {"old.v1.osc", "old.mid", "old.wav", 57601, directory.file("copy.mid"),
         directory.file("copy.wav")},
        {"song.osc", "song.mid", "mytake.wav", 57601, directory.file("copy.mid"), "mytake.wav"},
        {directory.file("elsewhere/song.osc"), directory.file("elsewhere/song.mid"),
         directory.file("elsewhere/song.wav"), 32775, directory.file("copy.mid"),
         directory.file("copy.wav")},
    };
    const std::string copy = directory.file("copy.osc");
    // The first two cases store names derived from a path elsewhere or by the first-dot rule, and
    // both follow copy.osc. The third keeps the chosen "mytake.wav". The fourth repeats the first
    // case through Import instead of Open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.storedName + " " + c.storedSound);
        // A separate score writes an archive that stores these names, and the window then opens or
        // imports it from copy.osc.
        const auto stored = automation::Ref<CScore>::share(new CScore);
        stored->data().filename = c.storedName;
        stored->setOutputMidiFilename(c.storedMidi);
        stored->setOutputSoundFilename(c.storedSound);
        ASSERT_EQ(stored->exportFile(copy), 0);
        recorder.queueFileDialogAnswer(copy);
        trigger(c.command);
        EXPECT_EQ(score->filename(), copy);
        expectNames(c.midi, c.sound);
    }
    // The only message box is the one from the failed Save as into the missing folder.
    EXPECT_EQ(recorder.callsOf(UiCallKind::MessageBox).size(), 1u);
}

TEST_F(ScoreWindowTest, OpenAndTheImportsReadTheChosenFile)
{
    addNotes(*score);
    const std::string archive = directory.file("kept.osc");
    ASSERT_EQ(score->exportFile(archive), 0);
    // Emptying the window's score lets Open be seen to bring back both notes.
    score->setNoteCount(0);

    recorder.queueFileDialogAnswer(archive);
    trigger(57601);
    EXPECT_EQ(score->noteCount(), 2);
    EXPECT_EQ(title(), "Morvane Palvero " + score->filename() + " 2 notes");

    // The Orchestra import follows the extension: a score text adds notes.
    const std::string text = directory.file("more.sco");
    // The score text uses CRLF line ends, and each import of it is expected to add its two notes.
    std::ofstream(text) << "i1 0 1 8 60 0\r\ni2 1 1 9 70 0\r\n";
    recorder.queueFileDialogAnswer(text);
    trigger(32803);
    EXPECT_EQ(score->noteCount(), 4);
    recorder.queueFileDialogAnswer(text);
    // The Score import adds the same two notes again, giving 6 in all.
    trigger(32808);
    EXPECT_EQ(score->noteCount(), 6);
    EXPECT_EQ(title(), "Morvane Palvero " + score->filename() + " 6 notes");
}

TEST_F(ScoreWindowTest, AFailedArchiveCommandShowsTheFileMessageAndTheWindowStaysOpen)
{
    addNotes(*score);
    const std::string missing = directory.file("missing.osc");
    recorder.queueFileDialogAnswer(missing);
    trigger(57601);
    expectOneFailureBox(recorder, missing + " was not found.");
    // The failure leaves the window's result at 0.
    EXPECT_EQ(window.result(), 0);
}

// Open and Import of a file that cannot be read or loaded say why, naming
// the file, and leave the score and its name as they were, so that a Save
// never writes over the file that failed.
TEST_F(ScoreWindowTest, AFailedOpenOrImportSaysWhyAndLeavesTheScore)
{
    addNotes(*score);
    const std::string kept = directory.file("kept.osc");
    score->setFilename(kept);
    const std::string corrupt = directory.file("corrupt.osc");
    const std::string corruptBytes = "\x03\x40song";
    std::ofstream(corrupt, std::ios::binary) << corruptBytes;
    const std::string empty = directory.file("empty.osc");
    std::ofstream(empty, std::ios::binary).flush();
    // A folder with a score-text name cannot be read as a file, so it is reported as access
    // denied.
    const std::string folder = directory.file("folder.sco");
    std::filesystem::create_directory(folder);
    const auto pastItsEnd = [](const std::string& path) {
        return "An attempt was made to access " + path + " past its end.";
    };
    const struct
    {
        int id;
        std::string path;
        std::string message;
    } cases[] = {
        {57601, directory.file("missing.osc"), directory.file("missing.osc") + " was not found."},
        {57601, corrupt, pastItsEnd(corrupt)},
        {57601, empty, pastItsEnd(empty)},
        {57601, folder, "Access to " + folder + " was denied."},
        {32775, corrupt, pastItsEnd(corrupt)},
        {32808, empty, pastItsEnd(empty)},
    };
    // Open is tried with a missing file, a short archive, an empty file and a folder, and Import
    // and Score import are tried on the bad files. Each run must show exactly its one message and
    // leave the notes, name and title as they were.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.path);
        recorder.clearCalls();
        recorder.queueFileDialogAnswer(c.path);
        trigger(c.id);
        expectOneFailureBox(recorder, c.message);
        EXPECT_EQ(score->noteCount(), 2);
        EXPECT_EQ(score->filename(), kept);
        EXPECT_EQ(title(), "Morvane Palvero " + kept + " 2 notes");
    }

    // Save after the failures writes to kept, and the corrupt file keeps its bytes, so no failed
    // read passed its name to the score.
    trigger(57603);
    EXPECT_TRUE(std::filesystem::exists(kept));
    std::ifstream written(corrupt, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), corruptBytes);
}

// Midifile Import and Export that fail say why in one message that names
// the file by its full path, as the other file commands do; the score stays
// as it was and no file is left half written.
TEST_F(ScoreWindowTest, AFailedMidiImportOrExportNamesTheFileAndTheCause)
{
    constexpr int MidiImport = 32810;
    constexpr int MidiExport = 32811;
    addNotes(*score);
    // Relative output names are reported by full path, so the expected messages are built from the
    // current directory.
    const std::string here = std::filesystem::current_path().string();
    const std::string notMidi = directory.file("notes.mid");
    std::ofstream(notMidi) << "i1 0 1 8 60 0\r\n";
    const std::string folder = directory.file("folder.mid");
    std::filesystem::create_directory(folder);
    const struct
    {
        int id;
        // The output MIDI file's name for an export, the chosen file for an import.
        std::string path;
        std::string message;
        // The file size this process may write, when limited.
        rlim_t sizeLimit = 0;
    } cases[] = {
        {MidiExport, "song.mid", "File too large while accessing " + here + "/song.mid.", 16},
        {MidiExport, "/dev/full", "Disk full while accessing /dev/full."},
        {MidiExport, "./none/song.mid", here + "/none was not found."},
        {MidiImport, notMidi, notMidi + " has a bad format."},
        {MidiImport, folder, "Access to " + folder + " was denied."},
        {MidiImport, directory.file("missing.mid"),
         directory.file("missing.mid") + " was not found."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A system without /dev/full skips that case instead of failing it.
        if (c.path.starts_with("/dev/") && !std::filesystem::exists(c.path))
            continue;
        recorder.clearCalls();
        if (c.id == MidiExport)
            score->setOutputMidiFilename(c.path);
        else
            recorder.queueFileDialogAnswer(c.path);
        // The 16-byte limit applies only while the command runs.
        withFileSizeLimit(c.sizeLimit, [&] { trigger(c.id); });
        expectOneFailureBox(recorder, c.message);
        EXPECT_EQ(score->noteCount(), 2);
    }
    // The export stopped by the size limit must leave no partial song.mid behind.
    EXPECT_FALSE(std::filesystem::exists("song.mid"));

    // A folder the user may not write and a file the user may not read, as a
    // user whom permissions bind.
    std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));
    std::filesystem::create_directory("locked");
    std::filesystem::permissions("locked", std::filesystem::perms(0555));
    const std::string unreadable = directory.file("unreadable.mid");
    // unreadable.mid is first written as a valid MIDI file, then made write-only (0200), so only
    // its read permission is missing.
    ASSERT_EQ(score->exportMidi(unreadable), 0);
    std::filesystem::permissions(unreadable, std::filesystem::perms(0200));
    // The lambda reports through its return value and standard error, not through gtest checks. It
    // returns 0 when both commands showed their one stop message and the score kept its two notes.
    // An empty result means no unprivileged user was available.
    const std::optional<int> refused = framework::test_support::runUnprivileged([&] {
        const auto onlyMessage = [&](int id, const std::string& expected) {
            recorder.clearCalls();
            trigger(id);
            const auto messages = recorder.callsOf(UiCallKind::MessageBox);
            const bool told = messages.size() == 1 && messages[0].text == expected &&
                              messages[0].icon == MessageBoxIcon::Stop;
            if (!told)
                std::fprintf(stderr, "expected \"%s\", got %zu messages, the first \"%s\"\n",
                             expected.c_str(), messages.size(),
                             messages.empty() ? "" : messages[0].text.c_str());
            return told;
        };
        score->setOutputMidiFilename("locked/song.mid");
        const bool exportTold =
            onlyMessage(MidiExport, "Access to " + here + "/locked/song.mid was denied.");
        recorder.queueFileDialogAnswer(unreadable);
        const bool importTold = onlyMessage(MidiImport, "Access to " + unreadable + " was denied.");
        return exportTold && importTold && score->noteCount() == 2 ? 0 : 1;
    });
    ASSERT_TRUE(refused) << "no unprivileged user to run as";
    EXPECT_EQ(*refused, 0);
    // The refused export created no file in the locked folder.
    EXPECT_FALSE(std::filesystem::exists("locked/song.mid"));
}

// A file that is not read is told of in one box with the stop icon through
// every menu that reads it, whatever its type: a ".mid" that is not a MIDI
// file, is missing or is a folder, a text dump that cannot be opened, a
// type that no reader knows. The score and its name stay as they were.
TEST_F(ScoreWindowTest, EveryReadThatFailsIsToldWhateverTheMenuAndType)
{
    constexpr int Open = 57601, Import = 32775, OrchestraImport = 32803, ScoreImport = 32808,
                  MidiImport = 32810;
    addNotes(*score);
    const std::string name = directory.file("kept.osc");
    score->setFilename(name);
    const std::string notMidi = directory.file("notes.mid");
    std::ofstream(notMidi) << "i1 0 1 8 60 0\r\n";
    const std::string folder = directory.file("folder.mid");
    std::filesystem::create_directory(folder);
    const std::string table = directory.file("table.dat");
    std::ofstream(table) << "1 0 1 8 60 0 1.0\r\n";
    const struct
    {
        std::string path;
        std::string message;
    } files[] = {
        {notMidi, notMidi + " has a bad format."},
        {folder, "Access to " + folder + " was denied."},
        {directory.file("missing.mid"), directory.file("missing.mid") + " was not found."},
        {directory.file("none/x.mid"), directory.file("none") + " was not found."},
        {directory.file("missing.mvl"), directory.file("missing.mvl") + " was not found."},
        {table, framework::fillMessageTemplate(UnreadTypeMessage, table)},
        {directory.file("notes.txt"),
         framework::fillMessageTemplate(UnreadTypeMessage, directory.file("notes.txt"))},
    };
    for (const int id : {Open, Import, OrchestraImport, ScoreImport, MidiImport}) {
        for (const auto& file : files) {
            // Midifile Import is tried only with the ".mid" names. Every other menu tries every
            // file.
            if (id == MidiImport && !file.path.ends_with(".mid"))
                continue;
            SCOPED_TRACE(std::to_string(id) + " " + file.path);
            recorder.clearCalls();
            recorder.queueFileDialogAnswer(file.path);
            trigger(id);
            // table.dat and notes.txt have no reader and get the unread-type message. missing.mvl
            // is reported as not found, so that type does have a reader.
            expectOneFailureBox(recorder, file.message);
            EXPECT_EQ(score->noteCount(), 2);
            EXPECT_EQ(score->filename(), name);
        }
    }
}

// A file that is not written is told of in one box with the stop icon,
// whatever the menu and the type, and a missing folder is named as the
// folder; a MIDI file that was not written is not handed to a player.
TEST_F(ScoreWindowTest, EveryWriteThatFailsIsToldWhateverTheMenuAndType)
{
    constexpr int Export = 32776, FunctionsExport = 32806, OrchestraExport = 32807,
                  ScoreExport = 32809, VrmlDisplay = 32804, MidiPlay = 32793, MidiEdit = 32794;
    addNotes(*score);
    score->setFunctions("f1 0 8 10 1");
    // "none" is never created, so every write into it is expected to fail with the folder named.
    const std::string none = directory.file("none");
    // The score's own name lies in the missing folder, so commands that derive their output names
    // without a dialog (empty path) also write into it.
    score->setFilename(none + "/song.osc");
    const struct
    {
        int id;
        // The path chosen in the file dialog, when the command asks for one.
        std::string path;
        std::string message;
        // The file size this process may write, when limited.
        rlim_t sizeLimit = 0;
    } cases[] = {
        {Export, none + "/x.osc", none + " was not found."},
        {Export, none + "/x.sco", none + " was not found."},
        {Export, none + "/x.orc", none + " was not found."},
        {Export, none + "/x.mid", none + " was not found."},
        {Export, none + "/x.dat", none + " was not found."},
        {Export, none + "/x.mvl", none + " was not found."},
        {Export, directory.file("large.sco"),
         "File too large while accessing " + directory.file("large.sco") + ".", 8},
        {FunctionsExport, none + "/f.sco", none + " was not found."},
        {OrchestraExport, "", none + " was not found."},
        {ScoreExport, "", none + " was not found."},
        {MidiPlay, "", none + " was not found."},
        {MidiEdit, "", none + " was not found."},
        {VrmlDisplay, "", "Access to CSVrml.wrl was denied."},
    };
    // A folder is given the VRML file's name, so writing that file is denied.
    std::filesystem::create_directory("CSVrml.wrl");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.path);
        recorder.clearCalls();
        if (!c.path.empty())
            recorder.queueFileDialogAnswer(c.path);
        // The 8-byte limit applies only to the large.sco case.
        withFileSizeLimit(c.sizeLimit, [&] { trigger(c.id); });
        expectOneFailureBox(recorder, c.message);
        // A MIDI file that was not written is never handed to the shell to play or edit.
        EXPECT_TRUE(recorder.callsOf(UiCallKind::ShellExecute).empty());
    }
    // No failed write created the missing folder or left the oversized file behind.
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_FALSE(std::filesystem::exists(directory.file("large.sco")));
}

TEST_F(ScoreWindowTest, RenderAsksFirstAndOnlyYesRenders)
{
    addNotes(*score);
    score->setFilename("song.osc");
    recorder.queueMessageBoxAnswer(IdNo);
    trigger(32797);
    auto messages = recorder.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    // The question names the sound file derived from song.osc.
    EXPECT_EQ(messages[0].text, "Are you sure you want to create the soundfile\nsong.wav?\n");
    EXPECT_EQ(messages[0].caption, "PALVERO");
    EXPECT_EQ(messages[0].buttons, MessageBoxButtons::YesNo);
    EXPECT_EQ(messages[0].icon, MessageBoxIcon::Exclamation);
    // Answering No starts no Csound.
    EXPECT_TRUE(recorder.callsOf(UiCallKind::StartCsound).empty());
    // The name was derived and kept all the same.
    EXPECT_EQ(score->data().outputSoundFilename, "song.wav");

    recorder.queueMessageBoxAnswer(IdYes);
    trigger(32797);
    EXPECT_EQ(recorder.callsOf(UiCallKind::StartCsound).size(), 1u);
    // Rendering does not refresh the title.
    EXPECT_EQ(title(), TemplateCaption);
}

// While Csound still renders the sound file it reads the score and
// orchestra texts: a second Render is refused before it writes them.
TEST_F(ScoreWindowTest, ARenderRefusedWhileTheSoundFileIsRenderedWritesNothing)
{
    addNotes(*score);
    score->setFilename("song.osc");
    recorder.queueMessageBoxAnswer(IdYes);
    trigger(32797);
    ASSERT_EQ(recorder.callsOf(UiCallKind::StartCsound).size(), 1u);
    const std::vector<std::string> texts = {"song.sco", "song.orc"};
    // The states of the two texts written by the first Render are recorded before the second
    // Render is tried.
    const auto before = framework::test_support::agedFileStates(texts);
    // The test holds the lock on song.wav for the rest of its run, so the next Render finds the
    // sound file still being written.
    const framework::RenderLock runningRender = framework::RenderLock::take("song.wav");
    ASSERT_FALSE(runningRender.busy());
    recorder.clearCalls();

    // The notes, instruments and arrangement change, so any rewritten text would differ from the
    // recorded state.
    score->noteAdd(1, 7, 1, 8, 60, 0);
    score->instrumentAdd("sine", "out 0", 0);
    score->setArrangement(0, "sine");
    recorder.queueMessageBoxAnswer(IdYes);
    trigger(32797);

    const auto messages = recorder.callsOf(UiCallKind::MessageBox);
    // Two boxes are expected: the Yes/No question that consumes the queued answer, and then the
    // refusal.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].text.find("still being written"), std::string::npos) << messages[1].text;
    EXPECT_TRUE(recorder.callsOf(UiCallKind::StartCsound).empty());
    EXPECT_EQ(framework::test_support::fileStates(texts), before);
    // The same render started through automation is refused with StartBadFormat, and the texts are
    // still untouched afterwards.
    EXPECT_EQ(score->outputSoundfileMix(), framework::StartBadFormat) << "as automation sees it";
    EXPECT_EQ(framework::test_support::fileStates(texts), before);
}

TEST_F(ScoreWindowTest, CommandsWithoutDialogsActAndRefreshAsMarked)
{
    const struct
    {
        int id;
        bool refreshes;
        std::function<bool(CScore&)> done;
    } cases[] = {
        {57602, true, [](CScore& s) { return s.noteCount() == 0 && s.functions().empty(); }},
        // Save refreshes, since a score never saved takes the name chosen.
        {57603, true, [](CScore& s) { return std::filesystem::exists(s.filename()); }},
        {32805, false, [](CScore& s) { return s.functions().empty() && s.noteCount() == 2; }},
        {32778, false,
         [](CScore& s) { return s.instrumentCount() == 0 && s.data().arrangement.empty(); }},
        {32807, false, [](CScore& s) { return std::filesystem::exists(s.orchestraFilename()); }},
        {32809, false, [](CScore& s) { return std::filesystem::exists(s.scoreFilename()); }},
        {32801, true,
         [](CScore& s) {
             // Scale actual to target is expected to keep the first note at 0 and move the second
             // note's start from 5 to 240.
             return s.data().notes[0].start() == 0 && s.data().notes[1].start() == 240;
         }},
        {32800, true, [](CScore& s) { return s.noteCount() == 0; }},
        {32811, false,
         [](CScore& s) { return std::filesystem::exists(s.data().outputMidiFilename); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.id);
        // Each case starts from the same state: a named score with two notes, a function table,
        // one instrument arranged at 0, and the template title.
        score->initialize();
        score->setFilename(directory.file("song.osc"));
        addNotes(*score);
        score->setFunctions("f1 0 8 10 1");
        score->instrumentAdd("flute", "a1 oscil p5, p4, 1\nout a1", 73);
        score->setArrangement(0, "flute");
        window.setWindowTitle(TemplateCaption);
        recorder.clearCalls();

        trigger(entry.id);
        EXPECT_TRUE(entry.done(*score));
        // A refresh shows as any title other than TemplateCaption, and it must match the case's
        // flag.
        EXPECT_EQ(title() != TemplateCaption, entry.refreshes);
        EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
    }
}

TEST_F(ScoreWindowTest, PlayEditVrmlAndHelpGoThroughTheShell)
{
    addNotes(*score);
    score->setFilename("tune.osc");
    const struct
    {
        int id;
        UiCallKind kind;
        const char* verb;
        const char* file;
    } cases[] = {
        {32793, UiCallKind::ShellExecute, "open", "tune.mid"},
        {32794, UiCallKind::ShellExecute, "edit", "tune.mid"},
        {32795, UiCallKind::ShellExecute, "open", "tune.wav"},
        {32796, UiCallKind::ShellExecute, "edit", "tune.wav"},
        {32804, UiCallKind::ShellExecute, "open", "CSVrml.wrl"},
        {32799, UiCallKind::ShowHelp, "", "CSOUND.HLP"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.id);
        recorder.clearCalls();
        // Each command must make exactly one call of its kind with the expected verb and file.
        // Help goes through ShowHelp with an empty verb.
        trigger(entry.id);
        const auto calls = recorder.callsOf(entry.kind);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].verb, entry.verb);
        EXPECT_EQ(calls[0].file, entry.file);
    }
    // The shell receives relative names, while the files written for it are found in the test
    // directory.
    EXPECT_TRUE(std::filesystem::exists(directory.file("CSVrml.wrl")));
    EXPECT_TRUE(std::filesystem::exists(directory.file("tune.mid")));
    // None of these commands refreshes the title.
    EXPECT_EQ(title(), TemplateCaption);
}

TEST_F(ScoreWindowTest, DialogCommandsRunTheirDialogModallyAndRefreshAsMarked)
{
    addNotes(*score);
    int dialogs = 0;
    // While cancelEach lives it runs every modal dialog in place of the normal loop: it counts the
    // dialog and rejects it at once, so no test waits for input.
    const framework::ScopedModalRunner cancelEach([&dialogs](QDialog& dialog) {
        ++dialogs;
        dialog.reject();
        return dialog.result();
    });
    const struct
    {
        int id;
        bool refreshes;
    } cases[] = {
        {32780, false}, {32786, false}, {32782, true},
        {32787, true},  {32785, false}, {32798, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.id);
        window.setWindowTitle(TemplateCaption);
        dialogs = 0;
        trigger(entry.id);
        // Each command must open exactly one dialog, and rejecting it must leave both notes.
        EXPECT_EQ(dialogs, 1);
        // Edit notes and Score options refresh whatever the dialog's result.
        EXPECT_EQ(title() != TemplateCaption, entry.refreshes);
        EXPECT_EQ(score->noteCount(), 2);
    }
    EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
}

TEST_F(ScoreWindowTest, ResizingRefreshesTheCaptionAndRepaintsTheDisplay)
{
    addNotes(*score);
    EXPECT_EQ(title(), TemplateCaption);
    // The window starts maximized, and its title stays the template until the window is shown.
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    window.show();
    EXPECT_EQ(title(), "Morvane Palvero " + score->filename() + " 2 notes");

    window.setWindowState(Qt::WindowNoState);
    score->noteAdd(3, 9, 1, 10, 80, 0);
    recorder.clearCalls();
    window.resize(320, 200);
    // Processing events delivers the resize, so the repaint and the caption refresh happen before
    // the checks.
    QApplication::processEvents();
    EXPECT_EQ(title(), "Morvane Palvero " + score->filename() + " 3 notes");
    // The display paints under the wait cursor.
    EXPECT_FALSE(recorder.callsOf(UiCallKind::BeginWaitCursor).empty());

    // An empty score paints nothing at all.
    score->setNoteCount(0);
    // The refresh after emptying the score is processed before the recorder is cleared, so only
    // the resize's own calls are checked below.
    window.refresh();
    QApplication::processEvents();
    recorder.clearCalls();
    window.resize(300, 180);
    QApplication::processEvents();
    // With no notes, the resize paints nothing and so never begins a wait cursor, yet the caption
    // still refreshes to "0 notes".
    EXPECT_TRUE(recorder.callsOf(UiCallKind::BeginWaitCursor).empty());
    EXPECT_EQ(title(), "Morvane Palvero " + score->filename() + " 0 notes");
    window.hide();
}
