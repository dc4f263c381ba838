/*
 * Drives the Orchestra dialog, and through it the Instrument definition and Test Score dialogs,
 * with scripted steps. It then checks what reaches the score data, the CSTest test files and the
 * recorded UI calls. A DialogScript hands its steps out in order to the dialogs as they open. A
 * dialog opened by a click runs its step inside that click, so a nested dialog's step follows its
 * parent's step in the list. The last fixture swaps in UI services that really launch Csound and
 * polls for what it writes.
 */
#include "dialog_test_support.h"
#include "framework/csound_render.h"
#include "framework/program_names.h"
#include "framework/render_lock.h"
#include "framework/tests/scoped_environment.h"
#include "framework/tests/untouched_files.h"
#include "score_window_fixture.h"
#include "window/dialog_commands.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <thread>

using namespace morvane;
using namespace morvane::palvero;
using namespace morvane::palvero::test_support;
using framework::UiCallKind;
namespace fs = std::filesystem;

namespace {

// Ok and Cancel keep the same ids in all three dialogs.
constexpr int Ok = 1;
constexpr int Cancel = 2;
// Orchestra dialog
constexpr int InstrumentList = 1015;
constexpr int ArrangementList = 1016;
// NumbersList shows each arrangement slot's number right-aligned in four characters, and its
// current row follows ArrangementList's.
constexpr int NumbersList = 1042;
constexpr int AddToArrangement = 1017;
constexpr int RemoveFromArrangement = 1018;
constexpr int Up = 1019;
constexpr int Down = 1020;
constexpr int NewInstrument = 1021;
constexpr int DeleteInstrument = 1022;
constexpr int EditInstrument = 1023;
// Instrument definition dialog
constexpr int Definition = 1002;
constexpr int Name = 1004;
constexpr int CsoundHelp = 1048;
constexpr int EditTestScore = 1049;
constexpr int Render = 1055;
constexpr int Play = 1056;
// Test Score dialog
constexpr int TestScoreText = 1050;

// Binary mode keeps each CR LF as written, which the file checks compare byte for byte; a file
// that cannot be opened reads as an empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void select(QDialog& dialog, int listId, int row)
{
    control<QListWidget>(dialog, listId).setCurrentRow(row);
}

// Where several items share the text, the first item findItems returns is chosen. A failed
// ASSERT_FALSE returns only from this helper, so the step goes on while the test is marked failed.
void selectText(QDialog& dialog, int listId, const QString& text)
{
    QListWidget& list = control<QListWidget>(dialog, listId);
    const auto found = list.findItems(text, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << text.toStdString();
    list.setCurrentItem(found.front());
}

// Works on the ScoreWindowTest fixture's score and window; whatever is put in the score before
// openOrchestra is what the dialog shows.
class OrchestraDialogTest : public ScoreWindowTest
{
protected:
    // Each instrument gets "; " followed by its name as its definition and 0 as its third value,
    // so the names alone tell them apart in the lists.
    void addInstruments(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            score->instrumentAdd(name, std::string("; ") + name, 0);
    }

    std::vector<std::string> instrumentNames() const
    {
        std::vector<std::string> names;
        for (const CInstrument& instrument : score->data().instruments)
            names.push_back(instrument.name);
        return names;
    }

    // Returns once the dialog closes, after every script step its clicks triggered has run.
    void openOrchestra() { openOrchestraDialog(*score, window); }
};

} // namespace

// Instruments were added as pluck, Bass, organ, bass and are listed Bass, bass, organ, pluck:
// sorted, with duplicates of other case kept. The arrangement list keeps its stored order,
// including "missing", which names no instrument.
TEST_F(OrchestraDialogTest, ListsMirrorTheScoreWithSortedInstrumentsAndNumberedSlots)
{
    addInstruments({"pluck", "Bass", "organ", "bass"});
    score->data().arrangement = {"organ", "missing", "pluck"};
    DialogScript script({[](QDialog& dialog) {
        EXPECT_EQ(listTexts(dialog, InstrumentList),
                  (std::vector<std::string>{"Bass", "bass", "organ", "pluck"}));
        EXPECT_EQ(listTexts(dialog, ArrangementList),
                  (std::vector<std::string>{"organ", "missing", "pluck"}));
        EXPECT_EQ(listTexts(dialog, NumbersList),
                  (std::vector<std::string>{"   1", "   2", "   3"}));
        // No slot is selected when the dialog opens.
        EXPECT_EQ(selectedRow(dialog, ArrangementList), -1);
        // The numbers follow the user's choice of slot.
        select(dialog, ArrangementList, 2);
        EXPECT_EQ(control<QListWidget>(dialog, NumbersList).currentRow(), 2);
        click(dialog, Ok);
    }});
    openOrchestra();
    EXPECT_EQ(script.titles(), (std::vector<std::string>{"Orchestra"}));
    EXPECT_EQ(script.results(), (std::vector<int>{Ok}));
}

// Trace from {x, y}: flute with no slot selected goes to the top, giving {flute, x, y}. Drum with
// slot 2 selected goes before y, giving {flute, x, drum, y}, and stays selected. The double-click
// adds drum again before the selected slot 2, giving five slots. The dialog is rejected, yet the
// score keeps all three additions.
TEST_F(OrchestraDialogTest, ArrangementAddInsertsAtTheSelectedSlotOrAtTheTop)
{
    addInstruments({"flute", "drum"});
    score->data().arrangement = {"x", "y"};
    DialogScript script({[](QDialog& dialog) {
        // Without an instrument nothing is added.
        click(dialog, AddToArrangement);
        EXPECT_EQ(listTexts(dialog, ArrangementList).size(), 2u);

        selectText(dialog, InstrumentList, "flute");
        click(dialog, AddToArrangement); // no slot selected: at the top
        EXPECT_EQ(selectedRow(dialog, ArrangementList), 0);
        select(dialog, ArrangementList, 2);
        selectText(dialog, InstrumentList, "drum");
        click(dialog, AddToArrangement); // before slot 2
        EXPECT_EQ(selectedRow(dialog, ArrangementList), 2);
        EXPECT_EQ(control<QListWidget>(dialog, NumbersList).currentRow(), 2);
        // The lists were built anew: the double-click selects its item first.
        selectText(dialog, InstrumentList, "drum");
        QListWidget& instruments = control<QListWidget>(dialog, InstrumentList);
        // Emitting the signal directly acts as the user's double-click on the current item.
        emit instruments.itemDoubleClicked(instruments.currentItem());
        EXPECT_EQ(listTexts(dialog, NumbersList),
                  (std::vector<std::string>{"   1", "   2", "   3", "   4", "   5"}));
        dialog.reject();
    }});
    openOrchestra();
    EXPECT_EQ(score->data().arrangement,
              (std::vector<std::string>{"flute", "x", "drum", "drum", "y"}));
}

TEST_F(OrchestraDialogTest, MovesAndRemovalsNeedASelectionAndStayInsideTheArrangement)
{
    addInstruments({"a"});
    // The row selected before the click (-1 for none), the button clicked, the arrangement
    // expected afterwards and the row expected to be selected then.
    struct Case
    {
        int selected;
        int button;
        std::vector<std::string> arrangement;
        int selectedAfter;
    };
    // Moves at either end change nothing and keep the selection; a move carries the selection with
    // its slot; removal leaves no slot selected; with nothing selected each button does nothing.
    const Case cases[] = {
        {-1, Up, {"1", "2", "3"}, -1},
        {-1, Down, {"1", "2", "3"}, -1},
        {-1, RemoveFromArrangement, {"1", "2", "3"}, -1},
        {0, Up, {"1", "2", "3"}, 0},
        {2, Down, {"1", "2", "3"}, 2},
        {1, Up, {"2", "1", "3"}, 0},
        {1, Down, {"1", "3", "2"}, 2},
        {1, RemoveFromArrangement, {"1", "3"}, -1},
    };
    for (const Case& c : cases) {
        // The dialog writes straight into the score, so every case starts again from the same
        // three slots.
        score->data().arrangement = {"1", "2", "3"};
        // Capturing c by reference holds because openOrchestra runs this step before the loop
        // iteration ends.
        DialogScript script({[&](QDialog& dialog) {
            if (c.selected >= 0)
                select(dialog, ArrangementList, c.selected);
            click(dialog, c.button);
            EXPECT_EQ(selectedRow(dialog, ArrangementList), c.selectedAfter)
                << c.selected << " " << c.button;
            click(dialog, Ok);
        }});
        openOrchestra();
        EXPECT_EQ(score->data().arrangement, c.arrangement) << c.selected << " " << c.button;
    }

    // A double-click on an arrangement slot removes it: row 0 of {1, 2} leaves {2}.
    score->data().arrangement = {"1", "2"};
    DialogScript doubleClick({[](QDialog& dialog) {
        QListWidget& arrangement = control<QListWidget>(dialog, ArrangementList);
        arrangement.setCurrentRow(0);
        emit arrangement.itemDoubleClicked(arrangement.currentItem());
        click(dialog, Ok);
    }});
    openOrchestra();
    EXPECT_EQ(score->data().arrangement, (std::vector<std::string>{"2"}));
}

// New instrument adds an empty instrument before its definition dialog opens. Cancel therefore
// leaves that empty instrument in place and drops only what was typed, here "dropped". The
// confirmed one keeps its name and its definition, whose typed LF line breaks are stored as CR LF.
TEST_F(OrchestraDialogTest, AddingAnInstrumentToAnEmptyOrchestraKeepsItWhateverTheAnswer)
{
    DialogScript script({
        [](QDialog& orchestra) {
            click(orchestra, NewInstrument); // cancelled below
            // One item with an empty name: the instrument the cancelled dialog left behind.
            EXPECT_EQ(listTexts(orchestra, InstrumentList), (std::vector<std::string>{""}));
            click(orchestra, NewInstrument); // confirmed below
            EXPECT_EQ(listTexts(orchestra, InstrumentList), (std::vector<std::string>{"", "sine"}));
            click(orchestra, Ok);
        },
        [](QDialog& instrument) {
            EXPECT_EQ(lineText(instrument, Name), "");
            EXPECT_EQ(boxText(instrument, Definition), "");
            control<QLineEdit>(instrument, Name).setText("dropped");
            click(instrument, Cancel);
        },
        [](QDialog& instrument) {
            EXPECT_EQ(lineText(instrument, Name), "");
            control<QLineEdit>(instrument, Name).setText("sine");
            typeLines(instrument, Definition, "a1 oscili 1000, 440, 1\nout a1");
            click(instrument, Ok);
        },
    });
    openOrchestra();
    EXPECT_EQ(script.titles(), (std::vector<std::string>{"Orchestra", "Instrument definition",
                                                         "Instrument definition"}));
    ASSERT_EQ(score->data().instruments.size(), 2u);
    EXPECT_EQ(score->data().instruments[0], CInstrument{});
    EXPECT_EQ(score->data().instruments[1],
              (CInstrument{"sine", "a1 oscili 1000, 440, 1\r\nout a1", 0}));
}

// Stored order is twin (first), other, twin (second); sorted, the list reads other, twin, twin.
// Edit on row 2 still opens the first "twin". Delete on row 1 then removes that same first one,
// edited definition and all, leaving other and the second twin in stored order.
TEST_F(OrchestraDialogTest, EditAndDeleteActOnTheFirstInstrumentOfTheName)
{
    score->instrumentAdd("twin", "first", 3);
    score->instrumentAdd("other", "o", 0);
    score->instrumentAdd("twin", "second", 4);
    score->data().arrangement = {"twin", "other"};
    DialogScript script({
        [](QDialog& orchestra) {
            click(orchestra, EditInstrument);     // nothing selected: nothing opens
            select(orchestra, InstrumentList, 2); // the second "twin" item
            click(orchestra, EditInstrument);
            // Editing leaves the list's selection on the row that was chosen.
            EXPECT_EQ(selectedRow(orchestra, InstrumentList), 2);
            select(orchestra, InstrumentList, 1);
            click(orchestra, DeleteInstrument);
            click(orchestra, Ok);
        },
        [](QDialog& instrument) {
            EXPECT_EQ(boxText(instrument, Definition), "first");
            typeLines(instrument, Definition, "edited");
            click(instrument, Ok);
        },
    });
    openOrchestra();
    ASSERT_EQ(score->data().instruments.size(), 2u);
    EXPECT_EQ(score->data().instruments[0], (CInstrument{"other", "o", 0}));
    EXPECT_EQ(score->data().instruments[1], (CInstrument{"twin", "second", 4}));
    // The arrangement keeps naming the deleted instrument.
    EXPECT_EQ(score->data().arrangement, (std::vector<std::string>{"twin", "other"}));
}

namespace {

// An Instrument definition dialog on instrument 0 of the window's score,
// opened through the Orchestra dialog.
class InstrumentDialogTest : public OrchestraDialogTest
{
protected:
    InstrumentDialogTest()
    {
        // Instrument 0 is the only one, so row 0 of the sorted orchestra list always selects it.
        score->instrumentAdd("sine", "a1 oscili 1000, 440, 1\r\nout a1", 0);
        score->data().arrangement = {"sine"};
    }

    // The orchestra step selects row 0, clicks Edit, then Ok. The instrument step runs inside the
    // Edit click. Nested steps follow it, for dialogs the instrument dialog opens, in the order
    // they open.
    void runInstrumentDialog(DialogStep instrumentStep, std::vector<DialogStep> nested = {})
    {
        std::vector<DialogStep> steps{[](QDialog& orchestra) {
                                          select(orchestra, InstrumentList, 0);
                                          click(orchestra, EditInstrument);
                                          click(orchestra, Ok);
                                      },
                                      std::move(instrumentStep)};
        steps.insert(steps.end(), nested.begin(), nested.end());
        DialogScript script(std::move(steps));
        openOrchestra();
    }
};

} // namespace

// With the score's sr 44100 and ksmps 10, the header gets kr = 44100 / 10 = 4410, the same value
// passed after -k. The orchestra wraps the typed definition as instr 1. The score file holds the
// functions line, then the test score, each ended by CR LF.
TEST_F(InstrumentDialogTest, RenderWritesTheTestFilesAndStartsCsound)
{
    ScoreData& data = score->data();
    data.functions = "f1 0 4096 10 1";
    data.testScore = "i1 0 1";
    runInstrumentDialog([](QDialog& instrument) {
        typeLines(instrument, Definition, "a1 oscili 2000, 220, 1\nout a1");
        click(instrument, Render);
        click(instrument, Cancel);
    });
    EXPECT_EQ(readBytes("CSTest.orc"), "sr = 44100\r\nkr = 4410\r\nksmps = 10\r\nnchnls = 2\r\n"
                                       "instr 1\r\na1 oscili 2000, 220, 1\r\nout a1\r\nendin\r\n");
    EXPECT_EQ(readBytes("CSTest.sco"), "f1 0 4096 10 1\r\ni1 0 1\r\n");
    const auto starts = recorder.callsOf(UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv,
              (std::vector<std::string>{"CSOUND.EXE", "-WRHo", "CSTest.wav", "-r", "44100", "-k",
                                        "4410", "CSTest.orc", "CSTest.sco"}));
    EXPECT_FALSE(starts[0].fixedLoudness) << "the user sets the test score's loudness";
    // Cancel after Render keeps what Render stored.
    EXPECT_EQ(data.instruments[0].definition, "a1 oscili 2000, 220, 1\r\nout a1");
    std::vector<UiCallKind> kinds;
    for (const auto& call : recorder.calls())
        kinds.push_back(call.kind);
    // The wait cursor brackets the Csound start, and no other UI call is made.
    EXPECT_EQ(kinds, (std::vector<UiCallKind>{UiCallKind::BeginWaitCursor, UiCallKind::StartCsound,
                                              UiCallKind::EndWaitCursor}));
}

// While Csound still renders CSTest.wav it reads the test texts: another
// test render is refused before it writes them.
TEST_F(InstrumentDialogTest, ARenderRefusedWhileTheTestSoundIsRenderedWritesNothing)
{
    score->data().testScore = "i1 0 1";
    runInstrumentDialog([](QDialog& instrument) {
        click(instrument, Render);
        click(instrument, Cancel);
    });
    ASSERT_EQ(recorder.callsOf(UiCallKind::StartCsound).size(), 1u);
    const std::vector<std::string> texts = {"CSTest.orc", "CSTest.sco"};
    // The states of both files after the first render, kept to show that the refused render leaves
    // them as they were.
    const auto before = framework::test_support::agedFileStates(texts);
    // Holding the lock on CSTest.wav acts as a render still running; busy() false confirms the
    // lock was taken here.
    const framework::RenderLock runningRender = framework::RenderLock::take("CSTest.wav");
    ASSERT_FALSE(runningRender.busy());
    // Only the second run's calls are left to be counted.
    recorder.clearCalls();

    score->data().testScore = "i1 0 2";
    runInstrumentDialog([](QDialog& instrument) {
        typeLines(instrument, Definition, "a1 oscili 500, 330, 1\nout a1");
        click(instrument, Render);
        click(instrument, Cancel);
    });

    const auto messages = recorder.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("still being written"), std::string::npos) << messages[0].text;
    EXPECT_TRUE(recorder.callsOf(UiCallKind::StartCsound).empty());
    EXPECT_EQ(framework::test_support::fileStates(texts), before);
}

// The old 100-byte CSTest.sco is replaced rather than appended to, and with no functions its first
// line is empty. With ksmps 0, kr takes the value of sr, 8000. That rate is also passed as argv[4]
// and argv[6], after -r and -k.
TEST_F(InstrumentDialogTest, RenderEmptiesOldFilesAndSurvivesAZeroControlPeriod)
{
    std::ofstream("CSTest.sco") << std::string(100, 'x');
    score->data().ksmps = 0;
    score->data().sr = 8000;
    score->data().testScore = "i1 0 1";
    runInstrumentDialog([](QDialog& instrument) {
        click(instrument, Render);
        click(instrument, Ok);
    });
    EXPECT_EQ(readBytes("CSTest.sco"), "\r\ni1 0 1\r\n");
    EXPECT_TRUE(readBytes("CSTest.orc").starts_with("sr = 8000\r\nkr = 8000\r\nksmps = 0\r\n"));
    const auto starts = recorder.callsOf(UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv[4], "8000");
    EXPECT_EQ(starts[0].argv[6], "8000");
}

// The score file is still written, as an empty functions line and an empty test score, "\r\n\r\n".
// Csound is not started, and a PALVERO message names CSTest.sco.
TEST_F(InstrumentDialogTest, AnEmptyTestScoreIsWrittenButNotRendered)
{
    runInstrumentDialog([](QDialog& instrument) {
        click(instrument, Render);
        click(instrument, Ok);
    });
    EXPECT_EQ(readBytes("CSTest.sco"), "\r\n\r\n");
    EXPECT_TRUE(recorder.callsOf(UiCallKind::StartCsound).empty());
    const auto messages = recorder.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("CSTest.sco"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].caption, "PALVERO");
}

// A directory at CSTest.orc makes that file impossible to open for writing. The error stops the
// render before CSTest.sco exists, so the orchestra file is written first, and the wait cursor is
// still ended as the last call.
TEST_F(InstrumentDialogTest, AFileThatCannotBeWrittenIsReportedAndStopsTheRender)
{
    fs::create_directory("CSTest.orc");
    runInstrumentDialog([](QDialog& instrument) {
        click(instrument, Render);
        click(instrument, Ok);
    });
    const auto messages = recorder.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("CSTest.orc"), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].caption, "PALVERO");
    EXPECT_EQ(messages[0].buttons, framework::MessageBoxButtons::Ok);
    EXPECT_FALSE(fs::exists("CSTest.sco"));
    EXPECT_TRUE(recorder.callsOf(UiCallKind::StartCsound).empty());
    EXPECT_EQ(recorder.calls().back().kind, UiCallKind::EndWaitCursor);
}

// Play hands CSTest.wav to the shell with the verb open, without a render before it; Help shows
// CSOUND.HLP.
TEST_F(InstrumentDialogTest, PlayOpensTheTestSoundAndHelpOpensTheCsoundManual)
{
    runInstrumentDialog([](QDialog& instrument) {
        click(instrument, Play);
        click(instrument, CsoundHelp);
        click(instrument, Ok);
    });
    const auto shell = recorder.callsOf(UiCallKind::ShellExecute);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].verb, "open");
    EXPECT_EQ(shell[0].file, "CSTest.wav");
    const auto help = recorder.callsOf(UiCallKind::ShowHelp);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].file, "CSOUND.HLP");
}

// The test score is stored with CR LF and shown with LF. The first edit is cancelled, so "dropped"
// is not kept. The second edit runs after Name was emptied and takes that empty text as its title.
TEST_F(InstrumentDialogTest, TestScoreIsTitledWithTheNameShownAndStoredOnlyOnOk)
{
    score->setTestScore("i1 0 1\r\ni1 1 1");
    runInstrumentDialog(
        [](QDialog& instrument) {
            control<QLineEdit>(instrument, Name).setText("renamed");
            click(instrument, EditTestScore); // cancelled
            control<QLineEdit>(instrument, Name).setText("");
            click(instrument, EditTestScore); // confirmed
            click(instrument, Cancel);
        },
        {
            [](QDialog& testScore) {
                EXPECT_EQ(boxText(testScore, TestScoreText), "i1 0 1\ni1 1 1");
                typeLines(testScore, TestScoreText, "dropped");
                click(testScore, Cancel);
            },
            [](QDialog& testScore) {
                EXPECT_EQ(testScore.windowTitle(), "");
                typeLines(testScore, TestScoreText, "i1 0 2\ni1 2 2");
                click(testScore, Ok);
            },
        });
    EXPECT_EQ(score->testScore(), "i1 0 2\r\ni1 2 2");
    // Opening the test score stored the name shown, and Cancel kept it.
    EXPECT_EQ(score->data().instruments[0].name, "");
}

// The title comes from the Name box as it stands, before the instrument dialog's Ok stores
// anything.
TEST_F(InstrumentDialogTest, TheFirstTestScoreTitleIsTheUnconfirmedName)
{
    std::string title;
    runInstrumentDialog(
        [](QDialog& instrument) {
            control<QLineEdit>(instrument, Name).setText("renamed");
            click(instrument, EditTestScore);
            click(instrument, Ok);
        },
        {[&](QDialog& testScore) {
            title = testScore.windowTitle().toStdString();
            click(testScore, Ok);
        }});
    EXPECT_EQ(title, "renamed");
}

namespace {

// waitFor polls every 50 ms and gives up after 30 s.
constexpr auto PollLimit = std::chrono::seconds(30);
constexpr auto PollInterval = std::chrono::milliseconds(50);

// The condition is checked before the first sleep and after each one. The deadline is looked at
// only after a failed check, so a condition met at the last poll still counts.
template <class Condition> bool waitFor(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + PollLimit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

// Records every call like its base, but really starts the renders.
class StartingUiServices : public framework::RecordingUiServices
{
public:
    // Records the call through the base first, then launches for real with the same lock
    // descriptor and returns what launchCsound returns.
    std::int32_t startCsound(const framework::CsoundRender& render, int lockDescriptor) override
    {
        RecordingUiServices::startCsound(render, lockDescriptor);
        return framework::launchCsound(render, lockDescriptor);
    }
};

// Reads width bytes from offset, least significant first, by shifting in from the highest byte
// down: 0x40 then 0x1F give 0x1F40, which is 8000. bytes.at throws std::out_of_range when the
// range runs past the end.
std::uint32_t littleEndian(const std::string& bytes, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

struct WaveHeader
{
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t dataBytes = 0;
};

// The format and data size of a canonical WAV file: "fmt " first, "data" after it.
std::optional<WaveHeader> readWaveHeader(const std::string& bytes)
{
    // Needs 44 bytes, the size of a canonical header, with RIFF at 0, WAVE at 8 and "fmt " at 12.
    // The fmt size sits at 16, channels at 22 and the sample rate at 24. Returns nullopt when
    // these do not match or no data chunk follows.
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0 ||
        bytes.compare(12, 4, "fmt ") != 0)
        return std::nullopt;
    WaveHeader header;
    header.channels = littleEndian(bytes, 22, 2);
    header.sampleRate = littleEndian(bytes, 24, 4);
    // The fmt body starts at 20, so the next chunk begins after it: a 16-byte fmt puts it at 36.
    std::size_t chunk = 20 + littleEndian(bytes, 16, 4);
    // A chunk header is a 4-byte id and a 4-byte size, and it must fit in the bytes before it is
    // read.
    while (chunk + 8 <= bytes.size()) {
        const std::uint32_t size = littleEndian(bytes, chunk + 4, 4);
        if (bytes.compare(chunk, 4, "data") == 0) {
            header.dataBytes = size;
            return header;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one byte more: size 5
        // moves on 8 + 5 + 1 = 14 bytes.
        chunk += 8 + size + size % 2;
    }
    return std::nullopt;
}

// starter is declared before installStarter, so it is built before being installed and is still
// alive when the installation ends at teardown.
class TestRenderStartTest : public InstrumentDialogTest
{
protected:
    StartingUiServices starter;
    framework::ScopedUiServices installStarter{starter};
};

} // namespace

// The script's own path holds a space, and it writes each argument it received on its own line, so
// an argument split on its spaces would show as extra lines. It writes to a temporary file and
// renames it, so the log appears only once complete, which the polling below relies on.
TEST_F(TestRenderStartTest, CsoundReceivesEachArgumentWhole)
{
    const std::string program = directory.file("fake csound");
    std::ofstream(program) << "#!/bin/sh\n"
                              "for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done"
                              " > \"$0.log.tmp\"\n"
                              "mv \"$0.log.tmp\" \"$0.log\"\n";
    ::chmod(program.c_str(), 0755);
    // MORVANE_CSOUND points the launch at the script for this test's scope.
    framework::test_support::ScopedEnvironment csound("MORVANE_CSOUND", program);
    score->data().testScore = "i1 0 1";
    runInstrumentDialog([](QDialog& instrument) {
        click(instrument, Render);
        click(instrument, Ok);
    });
    const std::string log = program + ".log";
    ASSERT_TRUE(waitFor([&] { return fs::exists(log); })) << "the fake Csound left no log";
    EXPECT_EQ(readBytes(log), "-WRHo\nCSTest.wav\n-r\n44100\n-k\n4410\nCSTest.orc\nCSTest.sco\n");
}

// Skipped when no csound program is found. MORVANE_CSOUND is unset for the scope so that the
// installed program is launched.
TEST_F(TestRenderStartTest, CsoundRendersTheInstrumentAlone)
{
    if (framework::locateProgram("csound").failure != 0)
        GTEST_SKIP() << "csound is not installed";
    framework::test_support::ScopedEnvironment realCsound("MORVANE_CSOUND", std::nullopt);
    ScoreData& data = score->data();
    data.sr = 8000;
    data.ksmps = 10;
    data.nchnls = 1;
    data.functions = "f1 0 4096 10 1";
    data.testScore = "i1 0 0.5";
    runInstrumentDialog([](QDialog& instrument) {
        typeLines(instrument, Definition, "a1 oscili 10000, 440, 1\nout a1");
        click(instrument, Render);
        click(instrument, Ok);
    });
    // Csound rewrites the header's sizes when it finishes.
    constexpr std::uint32_t ExpectedBytes = 8000 / 2 * 2; // half a second of 16-bit samples
    std::optional<WaveHeader> header;
    // Each poll rereads the whole file. It accepts the file once the data size reaches 99% of 8000
    // bytes, that is 7920: 8000 samples a second for half a second, one channel of two bytes. The
    // later check caps the size at 101%, 8080.
    ASSERT_TRUE(waitFor([&] {
        header = readWaveHeader(readBytes("CSTest.wav"));
        return header && header->dataBytes >= ExpectedBytes * 99 / 100;
    })) << "Csound did not render CSTest.wav";
    EXPECT_EQ(header->channels, 1u);
    EXPECT_EQ(header->sampleRate, 8000u);
    EXPECT_LE(header->dataBytes, ExpectedBytes * 101 / 100);
}
