/*
 * Checks how CScore writes and reads its Csound texts: score and function files, orchestras and
 * arrangements, the control rate, the command line and the names of the text files. The CsoundText
 * fixture installs a RecordingUiServices for the whole test, so each test can count the wait
 * cursor and message boxes that a file member shows. Each test gets a fresh score and a temporary
 * folder. Written files are read back byte for byte, so line ends are compared exactly. Orchestra
 * reading is checked both by feeding lines to OrchestraTextReader and by importing the same text
 * from a file.
 */
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "model/csound_command.h"
#include "model/csound_orchestra_text.h"
#include "score.h"
#include "tests/note_fields.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

using namespace morvane;
using namespace morvane::palvero;
using framework::RecordingUiServices;
using framework::UiCallKind;
using morvane::palvero::test_support::fieldsOf;

namespace {

// Reads in binary mode so that CRLF line ends reach the comparison unchanged. A file that cannot
// be opened gives an empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Binary mode writes the line ends exactly as given, so the tests can mix LF and CRLF on purpose.
void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The header a score writes when its rates are left at their defaults: kr 4410 is sr 44100 divided
// by ksmps 10.
constexpr std::string_view DefaultHeader =
    "sr = 44100\r\nkr = 4410\r\nksmps = 10\r\nnchnls = 2\r\n";
// The definitions have no final line end; the writers add one before endin.
constexpr std::string_view FluteDefinition = "a1 oscili p5, cpsoct(p4), 1\r\nouts a1, a1";
constexpr std::string_view OboeDefinition = "a1 pluck p5, cpsoct(p4), 220, 0, 1\r\nouts a1, a1";

class CsoundText : public ::testing::Test
{
protected:
    // Every path a test uses lies inside its own temporary folder.
    std::string file(std::string_view name) const { return m_directory.file(name); }

    // Each file member shows the wait cursor once, around its work.
    void expectOneWaitCursor() const
    {
        EXPECT_EQ(m_ui.callsOf(UiCallKind::BeginWaitCursor).size(), 1u);
        EXPECT_EQ(m_ui.callsOf(UiCallKind::EndWaitCursor).size(), 1u);
    }

    // Requires exactly one box. Because ASSERT_EQ is inside a helper, a failure returns only from
    // the helper, and the test goes on.
    void expectFailureBox(const std::string& text) const
    {
        const auto boxes = m_ui.callsOf(UiCallKind::MessageBox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, text);
        EXPECT_EQ(boxes[0].caption, "PALVERO");
        EXPECT_EQ(boxes[0].buttons, framework::MessageBoxButtons::Ok);
        EXPECT_EQ(boxes[0].icon, framework::MessageBoxIcon::Stop);
        // A failing member must still end the wait cursor it began, so the begin and end counts
        // must match.
        EXPECT_TRUE(m_ui.callsOf(UiCallKind::EndWaitCursor).size() ==
                    m_ui.callsOf(UiCallKind::BeginWaitCursor).size());
    }

    framework::test_support::TemporaryDirectory m_directory;
    RecordingUiServices m_ui;
    // Declared after m_ui, so the recorder exists before it is installed and is uninstalled before
    // it is destroyed.
    framework::ScopedUiServices m_installed{m_ui};
    automation::Ref<CScore> m_score = automation::Ref<CScore>::share(new CScore);
};

} // namespace

TEST_F(CsoundText, AnEmptyScoreIsOneLineEnd)
{
    // A result of 0 means success. An empty score still gets the line end that always follows the
    // functions text.
    EXPECT_EQ(m_score->exportScore(file("empty.sco")), 0);
    EXPECT_EQ(readBytes(file("empty.sco")), "\r\n");
    expectOneWaitCursor();
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::MessageBox).empty());
}

TEST_F(CsoundText, ScoreTextHoldsFunctionsNotesAndSpecialNotes)
{
    // These functions have no final line end, so the writer adds exactly one; the special notes
    // are written as given, with nothing added.
    m_score->setFunctions("f1 0 4096 10 1");
    m_score->noteAdd(1, 0, 0.5, 8.04, 70, 0);
    // With equal temperament on, pitch 8.04 is written as 8, while 8 + 1/12 is written to eight
    // decimals as 8.08333333.
    m_score->noteAdd(2, 0.5, 1, 8 + 1.0 / 12, 60, -0.5);
    // Gives the second note a sixth field, which is written after p6 as 0.25.
    m_score->data().notes[1].setPField(6, 0.25);
    m_score->setSpecialNotes("s\r\ni 3 0 1");

    ASSERT_EQ(m_score->exportScore(file("tempered.sco")), 0);
    EXPECT_EQ(readBytes(file("tempered.sco")), "f1 0 4096 10 1\r\n"
                                               "i  1 0 0.5 8 70 0\r\n"
                                               "i  2 0.5 1 8.08333333 60 -0.5 0.25\r\n"
                                               "s\r\ni 3 0 1");

    m_score->setUseEqualTemperament(false);
    // These functions already end in CRLF, and the writer adds another, which leaves the empty
    // line in the expected text.
    m_score->setFunctions("f1 0 4096 10 1\r\n");
    m_score->setSpecialNotes("");
    ASSERT_EQ(m_score->exportScore(file("untempered.sco")), 0);
    EXPECT_EQ(readBytes(file("untempered.sco")), "f1 0 4096 10 1\r\n"
                                                 "\r\n"
                                                 "i  1 0 0.5 8.04 70 0\r\n"
                                                 "i  2 0.5 1 8.08333333 60 -0.5 0.25\r\n");

    // Writes only the functions and their added line end, with no notes.
    ASSERT_EQ(m_score->exportFunctions(file("functions.sco")), 0);
    EXPECT_EQ(readBytes(file("functions.sco")), "f1 0 4096 10 1\r\n\r\n");
}

// The arrangement maps a slot to an instrument number: slot 0 becomes instr 1 and slot 2 becomes
// instr 3. "oboe" does not match "Oboe", so slot 1 writes no block.
TEST_F(CsoundText, ArrangementNamesInstrumentsByExactName)
{
    m_score->instrumentAdd("flute", std::string(FluteDefinition), 73);
    m_score->instrumentAdd("Oboe", std::string(OboeDefinition), 68);
    m_score->setArrangement(0, "flute");
    m_score->setArrangement(1, "oboe");
    m_score->setArrangement(2, "flute");

    ASSERT_EQ(m_score->exportArrangement(file("arranged.orc")), 0);
    const std::string fluteBlock = "; flute\r\n"
                                   "a1 oscili p5, cpsoct(p4), 1\r\n"
                                   "outs a1, a1\r\n"
                                   "endin\r\n";
    EXPECT_EQ(readBytes(file("arranged.orc")),
              std::string(DefaultHeader) + "instr 1\r\n" + fluteBlock + "instr 3\r\n" + fluteBlock);
    expectOneWaitCursor();
}

// The orchestra numbers every instrument by its position and ignores both the names and the
// arrangement. kr is 22050 / 100 = 220.
TEST_F(CsoundText, OrchestraListsEveryInstrumentInOrderWithoutNames)
{
    m_score->data().sr = 22050;
    m_score->data().ksmps = 100;
    m_score->data().nchnls = 1;
    m_score->instrumentAdd("flute", std::string(FluteDefinition), 0);
    m_score->instrumentAdd("Oboe", std::string(OboeDefinition), 0);
    // An instrument with an empty definition still gets a block, written as a lone CRLF.
    m_score->instrumentAdd("", "", 0);
    m_score->setArrangement(0, "Oboe");

    ASSERT_EQ(m_score->exportOrchestra(file("listed.orc")), 0);
    EXPECT_EQ(readBytes(file("listed.orc")),
              "sr = 22050\r\nkr = 220\r\nksmps = 100\r\nnchnls = 1\r\n"
              "instr 1\r\n"
              "a1 oscili p5, cpsoct(p4), 1\r\nouts a1, a1\r\n"
              "endin\r\n"
              "instr 2\r\n"
              "a1 pluck p5, cpsoct(p4), 220, 0, 1\r\nouts a1, a1\r\n"
              "endin\r\n"
              "instr 3\r\n"
              "\r\n"
              "endin\r\n");
}

// Each row is traced through controlRate. A ksmps of 0 gives sr itself instead of dividing.
// INT32_MIN / -1 would overflow and gives INT32_MAX instead. Other rows truncate toward zero: 7 /
// 2 = 3 and -7 / 2 = -3.
TEST_F(CsoundText, ControlRateNeverDivides)
{
    struct Case
    {
        std::int32_t sr;
        std::int32_t ksmps;
        std::int32_t kr;
    };
    for (const Case& c : {Case{44100, 10, 4410}, Case{22050, 100, 220}, Case{44100, 0, 44100},
                          Case{44100, -10, -4410}, Case{INT32_MIN, -1, INT32_MAX},
                          Case{INT32_MIN, 1, INT32_MIN}, Case{7, 2, 3}, Case{-7, 2, -3}}) {
        EXPECT_EQ(controlRate(c.sr, c.ksmps), c.kr) << c.sr << " / " << c.ksmps;
    }
    EXPECT_EQ(orchestraHeader(8000, 0, 1), "sr = 8000\r\nkr = 8000\r\nksmps = 0\r\nnchnls = 1\r\n");
    m_score->data().ksmps = 0;
    // The command line uses the same rule, so ksmps 0 writes -k 44100.
    EXPECT_EQ(m_score->csoundCommand().substr(0, 25), "Csound -r 44100 -k 44100 ");
}

TEST_F(CsoundText, ScoreReaderTakesNotesAndFunctionsAndAddsThemAgain)
{
    // The text mixes comment lines, a leading space, "i1" with no space, a tab separator, a "t"
    // line that is neither a note nor a function, LF and CRLF ends, and a last line with no end.
    writeBytes(file("mixed.sco"), "f1 0 4096 10 1\r\n"
                                  "; i 9 9 9 a comment\r\n"
                                  "i1 0 4 8.5 70 0 0.25\r\n"
                                  " i2 0 1 8 70 0\r\n"
                                  "\r\n"
                                  "t 0 60\n"
                                  "f2 0 16 7 0 16 1\n"
                                  "i 3\t1 2");
    // Notes and functions already in the score are kept; reading only appends.
    m_score->noteAdd(9, 9, 9, 9, 9, 9);
    m_score->setFunctions("f9 0 8 10 1\r\n");

    ASSERT_EQ(m_score->importScore(file("mixed.sco")), 0);
    const auto& notes = m_score->data().notes;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(fieldsOf(notes[0]), (std::vector<double>{9, 9, 9, 9, 9, 9}));
    EXPECT_EQ(fieldsOf(notes[1]), (std::vector<double>{1, 0, 4, 8.5, 70, 0, 0.25}));
    EXPECT_EQ(fieldsOf(notes[2]), (std::vector<double>{3, 1, 2}));
    EXPECT_EQ(notes[2].opcode(), 'i');
    // Each function read is appended with a CRLF after any functions already held.
    EXPECT_EQ(m_score->functions(), "f9 0 8 10 1\r\nf1 0 4096 10 1\r\nf2 0 16 7 0 16 1\r\n");
    expectOneWaitCursor();

    // Reading the same file again appends its notes and functions a second time: 3 + 2 = 5 notes.
    ASSERT_EQ(m_score->importScore(file("mixed.sco")), 0);
    EXPECT_EQ(m_score->data().notes.size(), 5u);
    EXPECT_EQ(m_score->functions(), "f9 0 8 10 1\r\n"
                                    "f1 0 4096 10 1\r\nf2 0 16 7 0 16 1\r\n"
                                    "f1 0 4096 10 1\r\nf2 0 16 7 0 16 1\r\n");

    // importFunctions appends only the functions and leaves the notes alone.
    ASSERT_EQ(m_score->importFunctions(file("mixed.sco")), 0);
    EXPECT_EQ(m_score->data().notes.size(), 5u);
    EXPECT_TRUE(m_score->functions().ends_with("f2 0 16 7 0 16 1\r\n"
                                               "f1 0 4096 10 1\r\nf2 0 16 7 0 16 1\r\n"));
}

// The notes of a text go straight into the score's note list, which makes
// room for the text's note lines and no more. A text that fails part-way
// (here zero bytes without a line end, far past any line, after its notes)
// leaves the score as it was, its room included.
TEST_F(CsoundText, ScoreTextIsAddedInPlaceOrNotAtAll)
{
    m_score->setFunctions("f9 0 8 10 1\r\n");
    // Two note lines, since "; i 9 9" is a comment. The 1000-character comment line stays well
    // under any line limit.
    const std::string text =
        "f1 0 4096 10 1\r\n; i 9 9\r\ni 1 0 1\r\ni 2 0 1\r\n" + std::string(1000, ';') + "\r\n";
    writeBytes(file("good.sco"), text);
    const NoteList& notes = m_score->data().notes;
    // The capacity grows to exactly the note count each time: 2 after the first read, 4 after the
    // second.
    for (const std::size_t count : {2u, 4u}) {
        ASSERT_EQ(m_score->importScore(file("good.sco")), 0);
        ASSERT_EQ(notes.size(), count);
        EXPECT_EQ(notes.capacity(), count);
    }
    EXPECT_EQ(fieldsOf(notes[3]), (std::vector<double>{2, 0, 1}));
    const std::string functions = m_score->functions();

    writeBytes(file("broken.sco"), text);
    // Adds 1 GiB of zero bytes after the good text. Those bytes form one final line with no line
    // end, longer than the 16 MiB the reader allows.
    std::filesystem::resize_file(file("broken.sco"), text.size() + (std::uint64_t{1} << 30));
    // Failure returns 1 and shows the line-length message.
    EXPECT_EQ(m_score->importScore(file("broken.sco")), 1);
    expectFailureBox(file("broken.sco") + " was not read: a line of it is longer than 16 MiB.");
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes.capacity(), 4u);
    EXPECT_EQ(fieldsOf(notes[3]), (std::vector<double>{2, 0, 1}));
    EXPECT_EQ(m_score->functions(), functions);
}

TEST_F(CsoundText, WrittenScoreReadsBackToTheSameText)
{
    m_score->setFunctions("f1 0 4096 10 1\r\nf2 0 16 7 0 16 1");
    // Values like 8 + 5/12, 1e-5, 1234567890 and 9.999999 check that the number formatting reads
    // back to the same written text.
    m_score->noteAdd(1, 0, 0.5, 8 + 5.0 / 12, 70, -1);
    m_score->noteAdd(2, 1e-5, 1234567890, 9.999999, 0, 1);
    ASSERT_EQ(m_score->exportScore(file("first.sco")), 0);

    automation::Ref<CScore> copy = automation::Ref<CScore>::share(new CScore);
    ASSERT_EQ(copy->importScore(file("first.sco")), 0);
    // The read functions gain the CRLF that the writer added. Setting the original functions again
    // makes the second file equal to the first.
    EXPECT_EQ(copy->functions(), m_score->functions() + "\r\n");
    ASSERT_EQ(copy->noteCount(), 2);
    copy->setFunctions(m_score->functions());
    ASSERT_EQ(copy->exportScore(file("second.sco")), 0);
    EXPECT_EQ(readBytes(file("second.sco")), readBytes(file("first.sco")));
}

TEST_F(CsoundText, LinesLongerThanAnyBufferAreReadWhole)
{
    // 300,000 fields make one line of about 600,000 bytes, preceded by an LF line and followed by
    // a CRLF line and a last line with no end.
    constexpr std::size_t FieldCount = 300'000;
    std::string manyFields = "i";
    for (std::size_t i = 0; i < FieldCount; ++i)
        manyFields += i % 2 == 0 ? " 1" : " 2";
    writeBytes(file("long.sco"), "i 1 0 1\n" + manyFields + "\r\ni 2 0 1");

    ASSERT_EQ(m_score->importScore(file("long.sco")), 0);
    const auto& notes = m_score->data().notes;
    ASSERT_EQ(notes.size(), 3u);
    ASSERT_EQ(notes[1].pFieldCount(), FieldCount);
    EXPECT_EQ(notes[1].pFields().back(), 2.0);
    EXPECT_EQ(fieldsOf(notes[2]), (std::vector<double>{2, 0, 1}));
}

TEST_F(CsoundText, ArrangementReadsBackWithNamesFromTheirCommentLines)
{
    m_score->instrumentAdd("flute", std::string(FluteDefinition), 73);
    m_score->instrumentAdd("Oboe", std::string(OboeDefinition), 68);
    m_score->setArrangement(0, "Oboe");
    m_score->setArrangement(1, "flute");
    ASSERT_EQ(m_score->exportArrangement(file("round.orc")), 0);
    // Clears the export's calls, so the single wait cursor checked below belongs to the import.
    m_ui.clearCalls();

    automation::Ref<CScore> copy = automation::Ref<CScore>::share(new CScore);
    copy->instrumentAdd("kept", "", 1);
    // Imported instruments are appended after "kept". Each name comes from its "; name" line,
    // which also stays in the definition. The definition lines end in CRLF, the number field (73,
    // 68) becomes 0, and no arrangement is read.
    ASSERT_EQ(copy->importOrchestra(file("round.orc")), 0);
    const std::vector<CInstrument> expected{
        {"kept", "", 1},
        {"Oboe", "; Oboe\r\n" + std::string(OboeDefinition) + "\r\n", 0},
        {"flute", "; flute\r\n" + std::string(FluteDefinition) + "\r\n", 0},
    };
    EXPECT_EQ(copy->data().instruments, expected);
    EXPECT_TRUE(copy->data().arrangement.empty());
    expectOneWaitCursor();
}

TEST_F(CsoundText, OrchestraBlocksCarryTheirNameAndDefinitionOver)
{
    struct Case
    {
        std::string_view text;
        std::vector<CInstrument> instruments;
    };
    const Case cases[] = {
        // An empty block takes the name of the line before it: here the header's first line.
        {";;\t sr = 8000\r\nkr = 800\r\ninstr 1\r\nendin\r\n", {{"sr = 8000", "", 0}}},
        {"instr 1\r\nendin\r\n", {{"", "", 0}}},
        {"instr 1\r\n; one\r\nout a1\r\nendin\r\ninstr 2\r\nendin\r\n",
         {{"one", "; one\r\nout a1\r\n", 0}, {"one", "", 0}}},
        // Only a first word starts or ends a block; comments and operands may mention them.
        {"instr 1\n; plays instr 2 until endin\n  a1 oscili p5, 440, 1 ; like instr 2\n"
         "\tout a1 ;endin\n\tendin ; instr 1\n  instr\t2\ninstrument\nendin;done\n",
         {{"plays instr 2 until endin",
           "; plays instr 2 until endin\r\n  a1 oscili p5, 440, 1 ; like instr 2\r\n"
           "\tout a1 ;endin\r\n",
           0},
          {"instrument", "instrument\r\n", 0}}},
        // Without a closing endin, nothing is added.
        {"instr 1\r\n; open\r\nout a1\r\n", {}},
    };
    // Splits each text on LF and drops a trailing CR, as a file import does. Every case text ends
    // with a line end.
    for (const Case& c : cases) {
        OrchestraTextReader reader;
        std::size_t start = 0;
        const std::string_view text = c.text;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            std::string_view line = text.substr(start, end - start);
            if (line.ends_with('\r'))
                line.remove_suffix(1);
            reader.readLine(line);
            start = end + 1;
        }
        // The reader and a file import must give the same instruments.
        EXPECT_EQ(reader.instruments(), c.instruments) << c.text;

        writeBytes(file("case.orc"), c.text);
        automation::Ref<CScore> score = automation::Ref<CScore>::share(new CScore);
        ASSERT_EQ(score->importOrchestra(file("case.orc")), 0);
        EXPECT_EQ(score->data().instruments, c.instruments) << c.text;
    }
}

// Each endin adds another copy of the block before it, also right after
// another endin, until the copies would take 64 MiB more than the text could
// hold; then reading fails as out of memory and adds nothing.
TEST_F(CsoundText, RepeatedEndinLinesCannotTakeUnboundedMemory)
{
    // A 64 KiB definition. With 100 endin lines, each copy is added, about 6.4 MB in all. With
    // 1000, reading throws std::bad_alloc.
    const std::string block = "instr 1\r\n" + std::string(64 * 1024, 'x') + "\r\n";
    const auto repeated = [](std::string_view line, int count) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line;
        return text;
    };
    automation::Ref<CScore> score = automation::Ref<CScore>::share(new CScore);

    writeBytes(file("some.orc"), block + repeated("endin\r\n", 100));
    ASSERT_EQ(score->importOrchestra(file("some.orc")), 0);
    EXPECT_EQ(score->data().instruments.size(), 100u);

    writeBytes(file("endless.orc"), block + repeated("endin\r\n", 1000));
    EXPECT_THROW(score->importOrchestra(file("endless.orc")), std::bad_alloc);
    // The failed import adds nothing, so the 100 instruments from the first import remain.
    EXPECT_EQ(score->data().instruments.size(), 100u);
}

TEST_F(CsoundText, ReadOnlyFilesCanBeRead)
{
    writeBytes(file("locked.sco"), "f1 0 8 10 1\r\ni 1 0 1\r\n");
    writeBytes(file("locked.orc"), "instr 1\r\n; locked\r\nendin\r\n");
    ::chmod(file("locked.sco").c_str(), 0444);
    ::chmod(file("locked.orc").c_str(), 0444);
    // Files made read-only with mode 0444 can still be read, since reading opens them for input
    // only.
    EXPECT_EQ(m_score->importScore(file("locked.sco")), 0);
    EXPECT_EQ(m_score->importFunctions(file("locked.sco")), 0);
    EXPECT_EQ(m_score->importOrchestra(file("locked.orc")), 0);
    EXPECT_EQ(m_score->noteCount(), 1);
    EXPECT_EQ(m_score->instrumentCount(), 1);
    // The permission bits do not stop the superuser; this file refuses
    // writing to everyone.
    const std::string unwritable = "/proc/sys/kernel/ostype";
    // Not every system has this file, so that step runs only where it exists.
    if (std::filesystem::exists(unwritable)) {
        EXPECT_EQ(m_score->importScore(unwritable), 0);
    }
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::MessageBox).empty());
}

TEST_F(CsoundText, FileFailuresAreShownAndReturnTheirCause)
{
    m_score->noteAdd(1, 0, 1, 8, 70, 0);
    const std::string missing = file("missing.sco");
    const std::string inMissingDirectory = file("no/such/dir.orc");
    // A missing folder is named, not the file that would be in it.
    const std::string missingDirectory = file("no");
    const std::string directory = m_directory.path().string();
    struct Case
    {
        std::function<std::int32_t()> member;
        std::string message;
        std::int32_t cause;
    };
    const Case cases[] = {
        {[&] { return m_score->importScore(missing); }, missing + " was not found.", 2},
        {[&] { return m_score->importFunctions(missing); }, missing + " was not found.", 2},
        {[&] { return m_score->importOrchestra(missing); }, missing + " was not found.", 2},
        {[&] { return m_score->importOrchestra(directory); },
         "Access to " + directory + " was denied.", 5},
        {[&] { return m_score->exportScore(directory); }, "Access to " + directory + " was denied.",
         5},
        {[&] { return m_score->exportOrchestra(inMissingDirectory); },
         missingDirectory + " was not found.", 2},
        {[&] { return m_score->exportArrangement(inMissingDirectory); },
         missingDirectory + " was not found.", 2},
        {[&] { return m_score->exportFunctions(inMissingDirectory); },
         missingDirectory + " was not found.", 2},
    };
    for (const Case& c : cases) {
        // Clears the earlier cases' calls, so each check sees one box.
        m_ui.clearCalls();
        EXPECT_EQ(c.member(), c.cause) << c.message;
        expectFailureBox(c.message);
    }
    // No failure changed the note, the instruments or the functions.
    EXPECT_EQ(m_score->noteCount(), 1);
    EXPECT_EQ(m_score->instrumentCount(), 0);
    EXPECT_EQ(m_score->functions(), "");
}

TEST_F(CsoundText, RenderStopsAtAScoreThatCannotBeWritten)
{
    // Rendering writes the score next to this file name, into a folder that does not exist.
    m_score->setFilename(file("no-dir/piece.osc"));
    EXPECT_EQ(m_score->outputSoundfileMix(), 2);
    expectFailureBox(file("no-dir") + " was not found.");
    // The failed write returns 2 before Csound is started, and it does not create the folder.
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    EXPECT_FALSE(std::filesystem::exists(file("no-dir")));
}

// Each text is named by the score's file name with its own extension in
// place of the name's last one, so that scores whose names differ only
// after an earlier dot ("song.osc", "song.backup.osc") never share texts.
TEST_F(CsoundText, TextNamesReplaceTheFileNamesOwnExtension)
{
    struct Case
    {
        std::string filename;
        std::string score;
        std::string orchestra;
    };
    // Only the part after the last dot of the last path part is replaced. A name with no
    // extension, or an empty name, gets the extension added. Dots in folder names, as in
    // "music.v2", are left alone.
    for (const Case& c : {
             Case{"Score00.osc", "Score00.sco", "Score00.orc"},
             Case{"WALTZ", "WALTZ.sco", "WALTZ.orc"},
             Case{"", ".sco", ".orc"},
             Case{"C:\\SCORES\\WALTZ.OSC", "C:\\SCORES\\WALTZ.sco", "C:\\SCORES\\WALTZ.orc"},
             Case{"music.v2/song.osc", "music.v2/song.sco", "music.v2/song.orc"},
             Case{"song.backup.osc", "song.backup.sco", "song.backup.orc"},
             Case{"/a/b.c.d", "/a/b.c.sco", "/a/b.c.orc"},
         }) {
        m_score->setFilename(c.filename);
        EXPECT_EQ(m_score->scoreFilename(), c.score);
        EXPECT_EQ(m_score->orchestraFilename(), c.orchestra);
    }
}

TEST_F(CsoundText, CommandLineFollowsTheOptions)
{
    m_score->setFilename("Score00.osc");
    // The default flags are -WsgRHN. With no output file, two spaces stand before the orchestra
    // name.
    EXPECT_EQ(m_score->csoundCommand(), "Csound -r 44100 -k 4410 -WsgRHN  Score00.orc Score00.sco");
    // Naming the output sound file adds "-o Score00.wav" to the command.
    m_score->outputSoundFilename();
    EXPECT_EQ(m_score->csoundCommand(),
              "Csound -r 44100 -k 4410 -WsgRHN -o Score00.wav  Score00.orc Score00.sco");

    ScoreData& data = m_score->data();
    data.sr = 22050;
    data.ksmps = 100;
    data.flagG.clear();
    data.flagR.clear();
    data.flagN.clear();
    data.soundfileFormat = "A";
    data.sampleFormat = "f";
    data.flagV = "v";
    data.otherOptions = "-d -m0";
    data.inputMidiFilename = "in put.mid";
    data.inputSoundFilename = "-in.wav";
    // Cleared flags leave the flag group, and kr is 22050 / 100 = 220. File names with spaces or a
    // leading dash and the other options are inserted verbatim, without quoting.
    EXPECT_EQ(m_score->csoundCommand(), "Csound -r 22050 -k 220 -AfHv -F in put.mid -i -in.wav "
                                        "-o Score00.wav -d -m0 Score00.orc Score00.sco");
}
