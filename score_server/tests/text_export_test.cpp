/*
 * Tests for the score server's text exports: the full text dump, the number table and the VRML
 * scene, the dump reader, and the CScore members that write and read them. Most tests build a
 * ScoreData by hand and compare the text byte for byte, so line ends, number formats and block
 * order are fixed here. The member tests run under RecordingUiServices, so message boxes and shell
 * launches are recorded rather than shown, and their texts and return codes can be checked. Tests
 * that write names relative to the working directory move into a temporary directory first and
 * return to the previous one afterwards.
 */
#include "automation/ref.h"
#include "framework/file.h"
#include "framework/file_exception.h"
#include "framework/tests/saved_through_file_save.h"
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "model/number_table.h"
#include "model/text_dump.h"
#include "model/vrml_scene.h"
#include "score.h"
#include "vrml_display.h"
#include "window/instrument_test_render.h"

#include <clocale>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <unistd.h>
#include <vector>

using namespace morvane;
using namespace morvane::palvero;
using framework::RecordingUiServices;
using framework::ScopedUiServices;
using framework::UiCallKind;
using framework::test_support::TemporaryDirectory;

namespace {

// The fields line that both scale blocks of the dump carry. It is spelled exactly as the dump
// writes it, because the first test compares whole text.
constexpr const char* ScaleFieldsLine =
    "fields [ SFFloat csInstrumentMinimum, SFFloat csStartMinimum, SFFloat csLengthMinimum, "
    "SFFloat csOctaveMinimum, SFFloat csDecibelsMinimum, SFFLoat csPanMinimum, "
    "SFFloat csInstrumentMinimum, SFFloat csStartMinimum, SFFloat csLengthMinimum, "
    "SFFloat csOctaveMinimum, SFFloat csDecibelsMinimum, SFFLoat csPanMinimum ]\r\n";

// Closes each grid box of the scene: six loops of four corner indices, each ended by -1, over the
// eight points of the box's Coordinate3, then the braces of the line set and of the box's
// Separator.
constexpr const char* GridBoxIndices =
    "IndexedLineSet { coordIndex [ 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 0, 1, 5, 4, -1, "
    "3, 2, 6, 7, -1, 0, 3, 7, 4, -1, 1, 2, 6, 5, -1 ] } }\r\n";

// Score data in the state whose dump the first test spells out in full: default options and target
// scale, zero actual scale, no notes.
ScoreData freshScore()
{
    ScoreData score;
    score.initialize(0);
    return score;
}

// A CScore held by a Ref, for the tests that go through the score's members rather than the free
// text functions.
automation::Ref<CScore> newScore()
{
    return automation::Ref<CScore>::share(new CScore);
}

// Reads in binary mode, so CR LF and CR CR LF come back as written and can be compared with the
// generating functions' output.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode, so the bytes land unchanged; the stream truncates any file already at the path.
void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Counts matches that do not overlap, because each search resumes past the whole match: "aaaa"
// holds "aa" twice, not three times.
std::size_t countOf(std::string_view text, std::string_view part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// Gathers the text of every recorded message box in order and checks, as a side condition, that
// each carries the program's caption.
std::vector<std::string> messageTexts(const RecordingUiServices& ui)
{
    std::vector<std::string> texts;
    for (const auto& call : ui.callsOf(UiCallKind::MessageBox)) {
        EXPECT_EQ(call.caption, "PALVERO");
        texts.push_back(call.text);
    }
    return texts;
}

// Runs a test in a directory of its own and comes back afterwards.
class CurrentDirectory
{
public:
    // Saves the working directory before changing it, so the destructor can return there even when
    // the test fails partway.
    explicit CurrentDirectory(const std::filesystem::path& path)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~CurrentDirectory() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

} // namespace

// A fresh score's dump holds only the fixed blocks in this order, each ended by a closing brace
// and an empty line. The empty function and special note blocks still hold an empty line for their
// text, while the empty numeric note block holds none. With no notes, the actual scale is all
// zeros.
TEST(TextDump, FreshScoreHasOnlyItsFixedNodes)
{
    const std::string expected = std::string("#VRML V1.0 ascii\r\n"
                                             "CsSoundfileOptions {\r\n"
                                             "fields [ SFBool csg, SFLong csksmpsr, SFString "
                                             "csFilename, SFString csH, SFString csF, SFString "
                                             "csi, SFString csN, SFString csOtherOptions, SFString "
                                             "csR, SFString csSampleFormat, SFLong cssr, SFLong "
                                             "csnchnls, SFString csSoundfileFormat, SFString csv "
                                             "]\r\n"
                                             "csg \"g\"\r\n"
                                             "csksmps 10\r\n"
                                             "csFilename \"Score00.osc\"\r\n"
                                             "csH \"H\"\r\n"
                                             "csF \"\"\r\n"
                                             "csi \"\"\r\n"
                                             "csN \"N\"\r\n"
                                             "csOtherOptions \"\"\r\n"
                                             "csR \"R\"\r\n"
                                             "csSampleFormat \"s\"\r\n"
                                             "cssr 44100\r\n"
                                             "csnchnls 2\r\n"
                                             "csSoundfileFormat \"W\"\r\n"
                                             "csv \"\"\r\n"
                                             "}\r\n\r\n"
                                             "CsScoreOptions {\r\n"
                                             "fields [ SFBool csUseEqualTemperament, SFFloat "
                                             "csDivisionsPerOctave ]\r\n"
                                             "csUseEqualTemperament 1\r\n"
                                             "csDivisionsPerOctave 12\r\n"
                                             "}\r\n\r\n"
                                             "CsFunctions { # Csound \"f\" statements.\r\n"
                                             "\r\n"
                                             "}\r\n\r\n"
                                             "CsNumericNotes { # Csound \"i\" statements; contain "
                                             "only numeric pfields; may be rescaled.\r\n"
                                             "}\r\n\r\n"
                                             "CsSpecialNotes { # Csound \"i\" statements; may "
                                             "contain numeric or text pfields; never rescaled.\r\n"
                                             "\r\n"
                                             "}\r\n\r\n"
                                             "CsTargetScale { # Desired size of numeric score in "
                                             "all dimensions.\r\n") +
                                 ScaleFieldsLine +
                                 "csInstrumentMinimum 1\r\n"
                                 "csStartMinimum 0\r\n"
                                 "csLengthMinimum 0.125\r\n"
                                 "csOctaveMinimum 6\r\n"
                                 "csDecibelsMinimum 36\r\n"
                                 "csPanMinimum -0.25\r\n"
                                 "csInstrumentRange 4\r\n"
                                 "csStartRange 240\r\n"
                                 "csLengthRange 4\r\n"
                                 "csOctaveRange 6\r\n"
                                 "csDecibelsRange 48\r\n"
                                 "csPanRange 1.5\r\n"
                                 "}\r\n\r\n"
                                 "CsActualScale { # Actual size of numeric score in all "
                                 "dimensions.\r\n" +
                                 ScaleFieldsLine +
                                 "csInstrumentMinimum 0\r\n"
                                 "csStartMinimum 0\r\n"
                                 "csLengthMinimum 0\r\n"
                                 "csOctaveMinimum 0\r\n"
                                 "csDecibelsMinimum 0\r\n"
                                 "csPanMinimum 0\r\n"
                                 "csInstrumentRange 0\r\n"
                                 "csStartRange 0\r\n"
                                 "csLengthRange 0\r\n"
                                 "csOctaveRange 0\r\n"
                                 "csDecibelsRange 0\r\n"
                                 "csPanRange 0\r\n"
                                 "}\r\n\r\n";
    // The whole dump is compared, so any change to a block, a field line or a default value shows
    // here.
    EXPECT_EQ(textDump(freshScore()), expected);
}

// Instruments, then arrangement entries, sit between the functions and the numeric notes; only a
// substring up to the target scale block is checked.
TEST(TextDump, WritesInstrumentsArrangementAndNotesAsStored)
{
    ScoreData score = freshScore();
    // Stored without a line end; the dump adds CR LF after it.
    score.functions = "f 1 0 4096 10 1";
    // The third member of each instrument does not appear in its block.
    score.instruments = {{"Flute", "a1 oscil 1000, 440, 1\r\nout a1", 0}, {"Horn", "", 60}};
    score.arrangement = {"Flute", "Horn"};
    score.notes = {CNote(1, 0.5, 2, 8.25, 70, 0), CNote(2, 1, 1, 7, 60, 0.5)};
    // Index 6 adds a seventh value to the six given, so this note's line ends "0.5 0.25".
    score.notes[1].setPField(6, 0.25);
    // Special notes are written as stored, without the extra CR that numeric note lines get.
    score.specialNotes = "i 3 0 1 \"%d text\"";

    // Texts that hold CR LF, note lines included, come out with CR CR LF.
    const std::string expected =
        "CsFunctions { # Csound \"f\" statements.\r\n"
        "f 1 0 4096 10 1\r\n"
        "}\r\n\r\n"
        "CsInstrument { # Instrument name and body of Csound \"instr\" statement.\r\n"
        "fields [ SFString csName, SFString csDefinition ]\r\n"
        "csName \"Flute\"\r\n"
        "csDefinition \"a1 oscil 1000, 440, 1\r\r\nout a1\"\r\n"
        "}\r\n\r\n"
        "CsInstrument { # Instrument name and body of Csound \"instr\" statement.\r\n"
        "fields [ SFString csName, SFString csDefinition ]\r\n"
        "csName \"Horn\"\r\n"
        "csDefinition \"\"\r\n"
        "}\r\n\r\n"
        "CsArrangement { # Assign instrument to number by name.\r\n"
        "fields [ SFLong csInstrumentNumber, SFString csInstrumentName ]\r\n"
        "csInstrumentNumber \"0\"\r\n"
        "csInstrumentName \"Flute\"\r\n"
        "}\r\n\r\n"
        "CsArrangement { # Assign instrument to number by name.\r\n"
        "fields [ SFLong csInstrumentNumber, SFString csInstrumentName ]\r\n"
        "csInstrumentNumber \"1\"\r\n"
        "csInstrumentName \"Horn\"\r\n"
        "}\r\n\r\n"
        "CsNumericNotes { # Csound \"i\" statements; contain only numeric pfields; may be "
        "rescaled.\r\n"
        "i  1 0.5 2 8.25 70 0\r\r\n"
        "i  2 1 1 7 60 0.5 0.25\r\r\n"
        "}\r\n\r\n"
        "CsSpecialNotes { # Csound \"i\" statements; may contain numeric or text pfields; never "
        "rescaled.\r\n"
        "i 3 0 1 \"%d text\"\r\n"
        "}\r\n\r\n"
        "CsTargetScale {";
    // The arrangement numbers come out as quoted positions in the arrangement list, "0" and "1",
    // and the notes in shortest decimal form after "i" and two spaces.
    EXPECT_NE(textDump(score).find(expected), std::string::npos) << textDump(score);
}

// With equal temperament on, at the default twelve divisions, 8.04 is tempered to 8 in the dump
// and the scene, while the number table keeps the stored 8.04.
TEST(TextExports, EqualTemperamentTempersTheDumpAndSceneButNotTheNumberTable)
{
    ScoreData score = freshScore();
    score.notes = {CNote(1, 0, 1, 8.04, 70, 0)};
    score.actualMinimum = CNote(1, 0, 1, 8.04, 70, 0);

    // 0.04 of an octave is 0.48 of a twelfth-octave step; the tempered pitch written is 8.
    EXPECT_NE(textDump(score).find("\r\ni  1 0 1 8 70 0\r\r\n"), std::string::npos);
    // The translation's x is start plus half the length: 0 + 1/2 = 0.5; y is the pitch and z the
    // instrument.
    EXPECT_NE(vrmlScene(score).find("translation 0.500000 8.000000 1.000000 }"), std::string::npos);
    EXPECT_EQ(numberTable(score), "1.000000 0.000000 1.000000 8.040000 70.000000 0.000000 1.0\r\n");

    // Zero turns tempering off, and both texts then carry the stored pitch.
    score.useEqualTemperament = 0;
    EXPECT_NE(textDump(score).find("\r\ni  1 0 1 8.04 70 0\r\r\n"), std::string::npos);
    EXPECT_NE(vrmlScene(score).find("translation 0.500000 8.040000 1.000000 }"), std::string::npos);
}

// Each note gives exactly six numbers in %f form, then a constant "1.0" column. Missing fields are
// written as zero and fields past the sixth are dropped.
TEST(NumberTable, WritesSixStoredFieldsAndTheConstantColumn)
{
    ScoreData score = freshScore();
    CNote shortNote;
    // Only an opcode and two fields, so fields three to six are written as 0.000000.
    shortNote.setText("i 3 1.5");
    CNote longNote(2, 0, 1, 9, 80, -1);
    // Past the six written fields, so 123 never appears in the table.
    longNote.setPField(7, 123.0);
    score.notes = {CNote(1, 0.5, 2, 8.25, 70, 0), shortNote, longNote};

    EXPECT_EQ(numberTable(score),
              "1.000000 0.500000 2.000000 8.250000 70.000000 0.000000 1.0\r\n"
              "3.000000 1.500000 0.000000 0.000000 0.000000 0.000000 1.0\r\n"
              "2.000000 0.000000 1.000000 9.000000 80.000000 -1.000000 1.0\r\n");
    // No notes gives an empty table, not a header line.
    EXPECT_EQ(numberTable(freshScore()), "");
}

// The full scene for two notes: one Separator per note, then one grid box per time step inside the
// whole-octave band and instrument band.
TEST(VrmlScene, TwoNotesOverTheirGrid)
{
    ScoreData score = freshScore();
    score.notes = {CNote(1, 0, 2, 8, 60, 0), CNote(2, 10, 4, 9, 80, 0)};
    score.actualMinimum = CNote(1, 0, 2, 8, 60, 0);
    // A time range of 10 over one octave yields the y scale factor of 5 in both Scale nodes.
    score.actualRange = CNote(1, 10, 2, 1, 20, 0);

    // Note 0 sits at the extents' minimum and gets colour and shininess 0; note 1 sits at their
    // maximum and gets 1. Cube widths are the note lengths, 2 and 4, and x is start plus half the
    // length: 0 + 1 = 1 and 10 + 2 = 12.
    const std::string expected =
        std::string("#VRML V1.0 ascii\r\n"
                    "Separator { # Beginning of Morvane VRML Score\r\n"
                    "\tSeparator {\r\n"
                    "\tScale { scaleFactor 1 5.000000 1 }\r\n"
                    "\t\tSeparator { # Note 0\r\n"
                    "\t\t\tTranslation { translation 1.000000 8.000000 1.000000 }\r\n"
                    "\t\t\tMaterial { diffuseColor .5 0.000000 0.000000 shininess 0.000000 }\r\n"
                    "\t\t\tCube { width 2.000000 height 0.020833 depth 1.000000 }\r\n"
                    "\t\t}\r\n"
                    "\t\tSeparator { # Note 1\r\n"
                    "\t\t\tTranslation { translation 12.000000 9.000000 2.000000 }\r\n"
                    "\t\t\tMaterial { diffuseColor .5 1.000000 1.000000 shininess 1.000000 }\r\n"
                    "\t\t\tCube { width 4.000000 height 0.020833 depth 1.000000 }\r\n"
                    "\t\t}\r\n"
                    "\t}\r\n"
                    "\tSeparator {\r\n"
                    "\t\tScale { scaleFactor 1 5.000000 1 }\r\n"
                    "\t\tMaterial { emissiveColor 0 .9 .9 shininess .9 }\r\n"
                    "\t\tSeparator { Coordinate3 { point [ "
                    "0.000000 8.000000 1.000000, 10.000000 8.000000 1.000000, "
                    "10.000000 8.000000 2.000000, 0.000000 8.000000 2.000000, "
                    "0.000000 9.000000 1.000000, 10.000000 9.000000 1.000000, "
                    "10.000000 9.000000 2.000000, 0.000000 9.000000 2.000000 ] } ") +
        GridBoxIndices +
        "\t\tSeparator { Coordinate3 { point [ "
        "10.000000 8.000000 1.000000, 20.000000 8.000000 1.000000, "
        "20.000000 8.000000 2.000000, 10.000000 8.000000 2.000000, "
        "10.000000 9.000000 1.000000, 20.000000 9.000000 1.000000, "
        "20.000000 9.000000 2.000000, 10.000000 9.000000 2.000000 ] } " +
        GridBoxIndices +
        "\t}\r\n"
        "}\r\n";
    // The two grid boxes run along time from 0 to 10 and 10 to 20, over pitch 8 to 9 and
    // instrument 1 to 2.
    EXPECT_EQ(vrmlScene(score), expected);
}

// Grid boxes start at whole octaves and instruments below the extents, not at their fractional
// minimum.
TEST(VrmlScene, GridStartsAtTheWholeOctaveBelowTheLowestPitch)
{
    ScoreData score = freshScore();
    score.actualMinimum = CNote(1, 0, 1, 7.5, 60, 0);
    score.actualRange = CNote(0.5, 5, 1, 1.25, 0, 0);
    // Time 0 to 6: one step; octaves 7 and 8 below 8.75; instrument 1 below 1.5.
    const std::string scene = vrmlScene(score);
    // Two boxes: one time step, times the octave rows 7 and 8, times one instrument row.
    EXPECT_EQ(countOf(scene, "Coordinate3"), 2u);
    EXPECT_NE(scene.find("point [ 0.000000 7.000000 1.000000,"), std::string::npos);
    EXPECT_NE(scene.find("point [ 0.000000 8.000000 1.000000,"), std::string::npos);
}

// Degenerate or huge extents must still give a closed scene with plain numbers and a bounded count
// of grid boxes.
TEST(VrmlScene, ExtentsWithoutSizeGiveAFiniteBoundedScene)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        CNote range;
        const char* scaleLine;
        std::size_t boxes;
    };
    // Zero, NaN and infinite ranges all fall back to a scale factor of 1 and draw no grid. A time
    // range of 1e12 over one octave scales by 5e11 and stops at MaxGridBoxes boxes.
    const Case cases[] = {
        {"all notes alike", CNote(0, 0, 0, 0, 0, 0), "\tScale { scaleFactor 1 1.000000 1 }", 0},
        {"one chord", CNote(1, 0, 2, 1, 20, 0), "\tScale { scaleFactor 1 1.000000 1 }", 1},
        {"not a number", CNote(nan, nan, nan, nan, nan, nan),
         "\tScale { scaleFactor 1 1.000000 1 }", 0},
        {"infinite", CNote(inf, inf, inf, inf, inf, inf), "\tScale { scaleFactor 1 1.000000 1 }",
         0},
        {"endless time", CNote(1, 1e12, 0, 1, 0, 0),
         "\tScale { scaleFactor 1 500000000000.000000 1 }", MaxGridBoxes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreData score = freshScore();
        // Both notes sit at the minimum, so each is coloured 0 whatever the range.
        score.notes = {CNote(1, 0, 2, 8, 60, 0), CNote(1, 0, 2, 8, 60, 0)};
        score.actualMinimum = CNote(1, 0, 2, 8, 60, 0);
        score.actualRange = c.range;
        const std::string scene = vrmlScene(score);
        EXPECT_NE(scene.find(c.scaleLine), std::string::npos);
        // Exactly two matches shows that neither note took a NaN or infinite colour from a zero or
        // non-finite range.
        EXPECT_EQ(countOf(scene, "diffuseColor .5 0.000000 0.000000 shininess 0.000000"), 2u);
        EXPECT_EQ(scene.find("nan"), std::string::npos);
        EXPECT_EQ(scene.find("inf"), std::string::npos);
        EXPECT_EQ(countOf(scene, "Coordinate3"), c.boxes);
        // The outer Separators still close after a capped or empty grid.
        EXPECT_TRUE(scene.ends_with("\t}\r\n}\r\n"));
    }
}

// readTextDump reads a dump as whitespace-separated words. Temperament options count only inside a
// block after the CsScoreOptions node, and an option that is never read stays empty in the
// optional.
TEST(TextDumpReader, TakesOptionsAndFunctionWordsAsAStreamReaderWould)
{
    struct Case
    {
        const char* name;
        std::string dump;
        std::optional<bool> useEqualTemperament;
        std::optional<double> divisionsPerOctave;
        std::string functionWords;
    };
    // In the function block case the block names and opening braces are left out, but every other
    // later word, closing braces included, is joined without spaces, so the later options block is
    // taken as function text and not read as options.
    const Case cases[] = {
        {"options block with its fields line",
         "CsScoreOptions {\nfields [ SFBool csUseEqualTemperament, SFFloat csDivisionsPerOctave "
         "]\ncsUseEqualTemperament 0\ncsDivisionsPerOctave 19\n}\n",
         false, 19.0, ""},
        {"a word where a number belongs is read as a word",
         "CsScoreOptions { csDivisionsPerOctave csUseEqualTemperament 1 }", true, std::nullopt, ""},
        {"what follows a number in its word is the next word",
         "CsScoreOptions { csDivisionsPerOctave 24} csUseEqualTemperament 0 }", std::nullopt, 24.0,
         ""},
        {"options count in every later block",
         "CsScoreOptions { } CsFunctions { csDivisionsPerOctave 31 }", std::nullopt, 31.0, ""},
        {"options outside a block or before the node are passed over",
         "csDivisionsPerOctave 5 CsScoreOptions csDivisionsPerOctave 6 { }", std::nullopt,
         std::nullopt, ""},
        {"an integer out of range is no value",
         "CsScoreOptions { csUseEqualTemperament 99999999999 }", std::nullopt, std::nullopt, ""},
        {"names are case-sensitive", "csscoreoptions { csDivisionsPerOctave 7 }", std::nullopt,
         std::nullopt, ""},
        {"function block first takes every later block whole",
         "CsSoundfileOptions { csg \"g\" }\nCsFunctions {\nf 1 0 4096 10 1\n}\n"
         "CsScoreOptions {\ncsUseEqualTemperament 0\ncsDivisionsPerOctave 24\n}\n",
         std::nullopt, std::nullopt, "f104096101}csUseEqualTemperament0csDivisionsPerOctave24}"},
        {"an unclosed block ends with the file", "CsFunctions { f 1", std::nullopt, std::nullopt,
         "f1"},
        {"an empty file", "", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh reader, so no option carries over from the case before.
        const TextDumpSettings settings = readTextDump(c.dump);
        EXPECT_EQ(settings.useEqualTemperament, c.useEqualTemperament);
        EXPECT_EQ(settings.divisionsPerOctave, c.divisionsPerOctave);
        EXPECT_EQ(settings.functionWords, c.functionWords);
    }
}

// A word longer than the reader's buffer keeps its first MaxDumpWordLength characters; the rest of
// that word, the final "y" included, is dropped rather than read as a new word.
TEST(TextDumpReader, CutsWordsLongerThanItsBuffer)
{
    const std::string longWord(150'000, 'x');
    const TextDumpSettings settings = readTextDump("CsFunctions {\n" + longWord + "y\n}\n");
    // 150,000 characters is more than the buffer holds, so the cut shows.
    EXPECT_EQ(settings.functionWords, std::string(MaxDumpWordLength, 'x') + "}");
}

// Exporting and importing a whole dump brings back only the two temperament options; notes,
// instruments and the functions already set are left as they were.
TEST(TextDumpMembers, RoundTripRestoresTheTemperamentOptionsOnly)
{
    struct Case
    {
        bool useEqualTemperament;
        double divisionsPerOctave;
    };
    for (const Case c : {Case{false, 19.0}, Case{true, 31.5}}) {
        SCOPED_TRACE(c.divisionsPerOctave);
        TemporaryDirectory directory;
        const std::string path = directory.file("song.mvl");
        RecordingUiServices ui;
        ScopedUiServices installed(ui);

        automation::Ref<CScore> written = newScore();
        written->setUseEqualTemperament(c.useEqualTemperament);
        written->setDivisionsPerOctave(c.divisionsPerOctave);
        written->setFunctions("f 1 0 4096 10 1");
        written->noteAdd(1, 0, 1, 8, 70, 0);
        written->instrumentAdd("Flute", "out a1", 0);
        ASSERT_EQ(written->exportAllText(path), 0);
        // Read-only, so the import succeeds without write access to the file.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read);

        automation::Ref<CScore> read = newScore();
        // Set to the opposite value first, so a restored option is told apart from one that was
        // never touched.
        read->setUseEqualTemperament(!c.useEqualTemperament);
        read->setFunctions("f 2");
        // Import returns -1 both here and on the failures tested below, so these tests judge it by
        // the score's state.
        EXPECT_EQ(read->importAllText(path), -1);
        EXPECT_EQ(read->useEqualTemperament(), c.useEqualTemperament);
        EXPECT_EQ(read->divisionsPerOctave(), c.divisionsPerOctave);
        // The exported dump opens with the soundfile options block, as the first test shows, and
        // the functions set before the import stay as they were.
        EXPECT_EQ(read->functions(), "f 2");
        EXPECT_EQ(read->noteCount(), 0);
        EXPECT_EQ(read->instrumentCount(), 0);
        EXPECT_TRUE(messageTexts(ui).empty());
    }
}

// When the function block comes first, its words and everything after it, closing braces included,
// are appended to the existing functions with no separator.
TEST(TextDumpMembers, ImportAppendsAFirstFunctionBlockToTheFunctions)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("functions.mvl");
    writeBytes(path, "CsFunctions {\r\nf 1 0 4096 10 1\r\n}\r\n\r\n"
                     "CsScoreOptions {\r\ncsDivisionsPerOctave 24\r\n}\r\n");
    automation::Ref<CScore> score = newScore();
    score->setFunctions("f 2 0 512 10 1");
    EXPECT_EQ(score->importAllText(path), -1);
    // The options block was taken as function words, so its csDivisionsPerOctave 24 did not reach
    // the options.
    EXPECT_EQ(score->functions(), "f 2 0 512 10 1f104096101}csDivisionsPerOctave24}");
    // 12 is the default division count from the fresh score.
    EXPECT_EQ(score->divisionsPerOctave(), 12.0);
}

// An import that cannot open its path shows no message and changes no option or function.
TEST(TextDumpMembers, ImportFailuresChangeNothing)
{
    TemporaryDirectory directory;
    RecordingUiServices ui;
    ScopedUiServices installed(ui);
    automation::Ref<CScore> score = newScore();
    score->setDivisionsPerOctave(19.0);

    // A directory cannot be opened as a file, just like a missing file.
    EXPECT_EQ(score->importAllText(directory.file("missing.mvl")), -1);
    // A directory path fails the same way a missing file does.
    EXPECT_EQ(score->importAllText(directory.path().string()), -1);
    EXPECT_TRUE(messageTexts(ui).empty());

    EXPECT_EQ(score->divisionsPerOctave(), 19.0);
    EXPECT_TRUE(score->useEqualTemperament());
    EXPECT_EQ(score->functions(), "");
}

// Each export writes exactly what its generating function returns. A path in a missing directory
// gives a code and a message box that differ by export: 1 for the dump and the scene, 2 and a "was
// not found" message for the number table.
TEST(TextExportMembers, WriteTheirFilesAndReportFilesThatCannotBeOpened)
{
    TemporaryDirectory directory;
    RecordingUiServices ui;
    ScopedUiServices installed(ui);
    automation::Ref<CScore> score = newScore();
    score->noteAdd(1, 0.5, 2, 8.25, 70, 0);

    EXPECT_EQ(score->exportAllText(directory.file("a.mvl")), 0);
    EXPECT_EQ(readBytes(directory.file("a.mvl")), textDump(score->data()));
    EXPECT_EQ(score->exportVrml(directory.file("a.wrl")), 0);
    EXPECT_EQ(readBytes(directory.file("a.wrl")), vrmlScene(score->data()));
    // Fills the path with longer content first, so the check shows that the export replaces the
    // old file rather than writing over its start.
    writeBytes(directory.file("a.dat"), std::string(500, '#'));
    EXPECT_EQ(score->exportData(directory.file("a.dat")), 0);
    EXPECT_EQ(readBytes(directory.file("a.dat")),
              "1.000000 0.500000 2.000000 8.250000 70.000000 0.000000 1.0\r\n");
    EXPECT_TRUE(messageTexts(ui).empty());

    const std::string unreachable = directory.file("missing/out.txt");
    // These three calls add the three recorded messages checked below, in the same order.
    EXPECT_EQ(score->exportAllText(unreachable), 1);
    EXPECT_EQ(score->exportVrml(unreachable), 1);
    EXPECT_EQ(score->exportData(unreachable), 2);
    EXPECT_EQ(messageTexts(ui), (std::vector<std::string>{
                                    "Could not open file in CScore::ExportTextAll",
                                    "Could not open file in CScore::ExportVrml",
                                    directory.file("missing") + " was not found.",
                                }));
}

// /dev/full accepts opening but fails every write, so the exports reach their write-failure paths.
TEST(TextExportMembers, AFailedWriteIsNotReportedAsSuccess)
{
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    RecordingUiServices ui;
    ScopedUiServices installed(ui);
    automation::Ref<CScore> score = newScore();
    score->noteAdd(1, 0.5, 2, 8.25, 70, 0);

    // The dump export returns -1 and the number table export returns 13; each reports the disk as
    // full once.
    EXPECT_EQ(score->exportAllText("/dev/full"), -1);
    EXPECT_EQ(score->exportData("/dev/full"), 13);
    EXPECT_EQ(messageTexts(ui), (std::vector<std::string>{
                                    "Disk full while accessing /dev/full.",
                                    "Disk full while accessing /dev/full.",
                                }));
    // The scene export throws the file exception instead of returning a code and showing a
    // message.
    EXPECT_THROW(score->exportVrml("/dev/full"), framework::FileException);
}

// The scene display writes CSVrml.wrl in the working directory, then asks the shell to open it
// with the "open" verb and returns the start result.
TEST(VrmlDisplay, WritesTheSceneFileAndOpensIt)
{
    TemporaryDirectory directory;
    CurrentDirectory inside(directory.path());
    RecordingUiServices ui;
    ScopedUiServices installed(ui);
    automation::Ref<CScore> score = newScore();
    score->noteAdd(1, 0, 2, 8, 60, 0);

    // The recorder answers shell launches with its default start result, which the display returns
    // unchanged.
    EXPECT_EQ(displayVrmlScene(*score), RecordingUiServices::kDefaultStartResult);
    EXPECT_EQ(readBytes("CSVrml.wrl"), vrmlScene(score->data()));
    const auto shell = ui.callsOf(UiCallKind::ShellExecute);
    ASSERT_EQ(shell.size(), 1u);
    EXPECT_EQ(shell[0].verb, "open");
    // The file is named relative to the working directory, which is why the test first moves into
    // a temporary one.
    EXPECT_EQ(shell[0].file, "CSVrml.wrl");

    // A scene that cannot be written fails with the file's own message and
    // is not shown from an older file.
    std::filesystem::remove("CSVrml.wrl");
    // A directory at the file's name makes the write fail while the name exists, so the error
    // comes from the write, not from a missing path.
    std::filesystem::create_directory("CSVrml.wrl");
    ui.clearCalls();
    try {
        displayVrmlScene(*score);
        ADD_FAILURE() << "the scene was shown";
    } catch (const framework::FileException& failure) {
        EXPECT_EQ(failure.message(), "Access to CSVrml.wrl was denied.");
    }
    EXPECT_TRUE(ui.callsOf(UiCallKind::ShellExecute).empty());
}

// Under a locale with a comma decimal separator, every export still writes a point, and the dump
// reader still reads the number back.
TEST(TextExports, NumbersIgnoreACommaDecimalLocale)
{
    // Copied into a string because the pointer setlocale returns may be overwritten by a later
    // setlocale call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // Restores the previous locale on every way out of the test, failed expectations included, so
    // later tests keep the locale they started with.
    struct RestoreLocale
    {
        std::string locale;
        ~RestoreLocale() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore{previous};

    ScoreData score = freshScore();
    score.divisionsPerOctave = 19.5;
    // Tempering off, so 8.25 is written as stored and shows whether its decimal point survives.
    score.useEqualTemperament = 0;
    score.notes = {CNote(1, 0.5, 2, 8.25, 70, -0.5)};
    score.actualMinimum = CNote(1, 0.5, 2, 8.25, 70, -0.5);
    score.actualRange = CNote(1, 10, 1, 2, 20, 0);

    const std::string dump = textDump(score);
    EXPECT_NE(dump.find("csDivisionsPerOctave 19.5\r\n"), std::string::npos);
    EXPECT_NE(dump.find("i  1 0.5 2 8.25 70 -0.5\r\r\n"), std::string::npos);
    EXPECT_NE(dump.find("csPanMinimum -0.25\r\n"), std::string::npos);
    // x is 0.5 + 2/2 = 1.5.
    EXPECT_NE(vrmlScene(score).find("translation 1.500000 8.250000 1.000000 }"), std::string::npos);
    EXPECT_EQ(numberTable(score),
              "1.000000 0.500000 2.000000 8.250000 70.000000 -0.500000 1.0\r\n");

    // The reader must parse "19.5" with a point, whatever the locale.
    const TextDumpSettings settings = readTextDump(dump);
    EXPECT_EQ(settings.divisionsPerOctave, 19.5);
}

// Every member and helper that writes a whole file, one entry per export kind, must go through the
// framework's file save.
TEST(ScoreServerSaves, EveryWholeFileGoesThroughTheFrameworksSave)
{
    TemporaryDirectory directory;
    CurrentDirectory inside(directory.path());
    RecordingUiServices ui;
    ScopedUiServices installed(ui);
    automation::Ref<CScore> score = automation::Ref<CScore>::share(new CScore);
    score->noteAdd(1, 0, 1, 8, 70, 0);
    score->instrumentAdd("flute", "a1 oscil 1000, 440, 1\r\nout a1", 0);
    score->setArrangement(0, "flute");
    score->setFunctions("f 1 0 4096 10 1");

    // Each entry names the file a save writes and the call that writes it. The test render entries
    // ignore the path and write to the fixed test file names.
    const struct
    {
        const char* name;
        std::function<void(const std::string& path)> save;
    } saves[] = {
        {"a.osc", [&](const std::string& path) { score->exportFile(path); }},
        {"a.sco", [&](const std::string& path) { score->exportFile(path); }},
        {"a.orc", [&](const std::string& path) { score->exportFile(path); }},
        {"a.mid", [&](const std::string& path) { score->exportFile(path); }},
        {"a.dat", [&](const std::string& path) { score->exportFile(path); }},
        {"a.mvl", [&](const std::string& path) { score->exportFile(path); }},
        {"a.wrl", [&](const std::string& path) { score->exportVrml(path); }},
        {"functions.sco", [&](const std::string& path) { score->exportFunctions(path); }},
        {"arrangement.orc", [&](const std::string& path) { score->exportArrangement(path); }},
        {"object.mid",
         [&](const std::string& path) {
             // A MIDI file object must be opened on its path before write is called.
             automation::Ref<CMidiFile> file = automation::Ref<CMidiFile>::share(new CMidiFile);
             file->noteAdd(1, 0, 1, 8, 70);
             file->open(path);
             file->write();
         }},
        {TestOrchestraFile,
         [&](const std::string&) { renderInstrumentTest(score->data(), "out 0"); }},
        {TestScoreFile, [&](const std::string&) { renderInstrumentTest(score->data(), "out 0"); }},
    };
    // The framework helper checks that the path was written through its save while the entry's
    // call runs.
    for (const auto& save : saves) {
        SCOPED_TRACE(save.name);
        const std::string path = directory.file(save.name);
        // The test render writes both of its files each time.
        std::filesystem::remove(path);
        framework::test_support::expectSavedThroughFileSave(path, [&] { save.save(path); });
    }
}
