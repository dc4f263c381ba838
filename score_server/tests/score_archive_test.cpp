/*
 * Tests the score archive format and the CScore members that read and write files. Expected
 * archives are built byte by byte with Bytes, apart from ArchiveWriter. They are compared with
 * what storeScore writes and fed to loadScore, whose second argument supplies what older versions
 * leave out. The ScoreArchiveMembers fixture gives each test a temporary directory, a fresh shared
 * CScore and recorded UI calls. Tests then check message boxes, wait cursors and the busy flag
 * after import, export, open and inside-file storage. Failure cases cover truncated and hostile
 * archives, endless devices, a three-gigabyte file and missing paths, with the result code and the
 * score left afterwards.
 */
#include "automation/dispatch_driver.h"
#include "framework/archive_stream.h"
#include "framework/file_exception.h"
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "model/score_archive.h"
#include "score.h"
#include "tests/note_fields.h"

#include <bit>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <sys/stat.h>
#include <tuple>
#include <vector>

using namespace morvane;
using namespace morvane::palvero;
using framework::ArchiveReader;
using framework::ArchiveWriter;
using framework::FileCause;
using framework::FileException;
using framework::RecordingUiServices;
using framework::UiCallKind;
using framework::test_support::TemporaryDirectory;
using morvane::palvero::test_support::fieldsOf;
namespace fs = std::filesystem;

namespace {

// Archive bytes put together by hand, little-endian, without the archive
// writer, so that the expected files do not come from the code under test.
class Bytes
{
public:
    Bytes& byte(std::uint8_t value)
    {
        m_bytes += static_cast<char>(value);
        return *this;
    }
    Bytes& word(std::uint16_t value) { return little(value, 2); }
    // A negative value goes in as its two's-complement bit pattern, so -1 becomes four 0xFF bytes.
    Bytes& int32(std::int32_t value) { return little(static_cast<std::uint32_t>(value), 4); }
    // The double's bit pattern, lowest byte first.
    Bytes& float64(double value) { return little(std::bit_cast<std::uint64_t>(value), 8); }
    Bytes& raw(std::string_view bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    // A string below 255 characters: its length byte and its characters.
    Bytes& text(std::string_view value)
    {
        byte(static_cast<std::uint8_t>(value.size()));
        return raw(value);
    }
    // A note record is a byte 1, the opcode, the field count as a word, then each field as a
    // double. Six fields make 1 + 1 + 2 + 48 = 52 bytes.
    Bytes& note(std::initializer_list<double> fields, char opcode = 'i')
    {
        byte(1)
            .byte(static_cast<std::uint8_t>(opcode))
            .word(static_cast<std::uint16_t>(fields.size()));
        for (double field : fields)
            float64(field);
        return *this;
    }
    // An instrument record is a byte 1, the name, the definition and the program as a word, so -3
    // goes in as 0xFFFD.
    Bytes& instrument(std::string_view name, std::string_view definition, std::int16_t program)
    {
        byte(1).text(name).text(definition);
        return word(static_cast<std::uint16_t>(program));
    }

    const std::string& str() const { return m_bytes; }

private:
    // Writes the lowest `size` bytes of value, least significant first; any higher bytes are
    // dropped.
    Bytes& little(std::uint64_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }

    std::string m_bytes;
};

// The archive of a newly created first score: no notes, instruments or
// arrangement, every option at its default.
std::string freshFirstScoreArchive()
{
    // Traced offsets: version 0, name 1 to 12, four empty names 13 to 16, W and s to 20, three
    // int32 to 32, four flags to 40, two empty texts, an int32 at 43, 12.0 at 47, empty texts at
    // 55 and 56. Then come four 52-byte scale records from 57 to 264, zero counts at 265, 267 and
    // 269, and empty special notes at 271: 272 bytes.
    return Bytes()
        .byte(3)
        .text("Score00.osc")
        .text("")
        .text("")
        .text("")
        .text("")
        .text("W")
        .text("s")
        .int32(2)
        .int32(44100)
        .int32(10)
        .text("g")
        .text("R")
        .text("H")
        .text("N")
        .text("")
        .text("")
        .int32(1)
        .float64(12.0)
        .text("")
        .text("")
        .note({0, 0, 0, 0, 0, 0})
        .note({0, 0, 0, 0, 0, 0})
        .note({1, 0, 0.125, 6, 36, -0.25})
        .note({4, 240, 4, 6, 48, 1.5})
        .word(0)
        .word(0)
        .word(0)
        .text("")
        .str();
}

// An archive with a distinct value in every field, two instruments, an
// arrangement with an empty slot and notes of seven and of no p-fields.
// Versions below 3 leave out the special notes, below 2 also the test score.
std::string detailedArchive(std::uint8_t version)
{
    // The same field order as the fresh archive, each with a value unlike its default, so a field
    // read from the wrong place shows up.
    Bytes bytes;
    bytes.byte(version)
        .text("song.osc")
        .text("in.mid")
        .text("in.wav")
        .text("out.mid")
        .text("out.aif")
        .text("A")
        .text("f")
        .int32(1)
        .int32(22050)
        .int32(32)
        .text("")
        .text("R")
        .text("")
        .text("N")
        .text("v")
        .text("-d")
        .int32(0)
        .float64(19.0)
        .text("f1 0 4096 10 1\r\nf2 0 1024 7 0 1024 1");
    if (version >= 2)
        bytes.text("i1 0 1");
    // The four scale records are, in order, the actual minimum, actual range, target minimum and
    // target range. Then come two instruments, three arrangement slots with an empty middle one,
    // and two notes.
    bytes.note({1, 2, 3, 4, 5, 6})
        .note({7, 8, 9, 10, 11, 12})
        .note({2, 1, 0.5, 7, 40, -1})
        .note({3, 100, 2, 5, 50, 2})
        .word(2)
        .instrument("flute", "a1 oscil p5, cpspch(p4), 1\r\nout a1", -3)
        .instrument("drum", "", 35)
        .word(3)
        .text("drum")
        .text("")
        .text("flute")
        .word(2)
        .note({1, 0, 1, 8.25, 70, 0, 0.5}, 'f')
        .note({});
    if (version >= 3)
        bytes.text("e");
    return bytes.str();
}

// Binary mode keeps CR LF pairs and zero bytes exactly as given.
void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Serializes a score into a string with the archive writer, so it can be compared byte for byte
// with hand-built archives.
std::string storedBytes(const ScoreData& score)
{
    std::string bytes;
    ArchiveWriter archive(bytes);
    storeScore(archive, score);
    archive.close();
    return bytes;
}

// current supplies what the archive does not hold. Below version 2 the test score comes from it,
// and below version 3 the special notes do too.
ScoreData loadedFrom(std::string_view bytes, const ScoreData& current = ScoreData())
{
    ArchiveReader archive(bytes);
    return loadScore(archive, current);
}

// A test score, special notes and a note unlike anything the archives here carry, showing whether
// loading replaced or kept them.
ScoreData scoreWithTestScoreAndSpecialNotes()
{
    ScoreData score;
    score.initialize(0);
    score.testScore = "x";
    score.specialNotes = "y";
    score.notes.emplace_back(1, 2, 3, 4, 5, 6);
    return score;
}

} // namespace

TEST(ScoreArchive, AFreshFirstScoreStoresAsTheWorkedExample)
{
    const std::string expected = freshFirstScoreArchive();
    // 272 follows from the offsets traced in freshFirstScoreArchive.
    ASSERT_EQ(expected.size(), 272u);
    EXPECT_EQ(expected.substr(47, 8), std::string("\0\0\0\0\0\0\x28\x40", 8)); // 12.0

    ScoreData fresh;
    fresh.initialize(0);
    EXPECT_EQ(storedBytes(fresh), expected);

    // Version 3 holds both strings, empty here, so the current score's x and y are overwritten and
    // its one note replaced by none.
    const ScoreData loaded = loadedFrom(expected, scoreWithTestScoreAndSpecialNotes());
    EXPECT_EQ(storedBytes(loaded), expected);
    EXPECT_TRUE(loaded.notes.empty());
    EXPECT_EQ(loaded.testScore, "");
    EXPECT_EQ(loaded.specialNotes, "");
}

TEST(ScoreArchive, EveryFieldIsReadFromItsPlaceAndWrittenBackAlike)
{
    const std::string bytes = detailedArchive(3);
    const ScoreData score = loadedFrom(bytes);

    EXPECT_EQ(score.filename, "song.osc");
    EXPECT_EQ(score.inputMidiFilename, "in.mid");
    EXPECT_EQ(score.inputSoundFilename, "in.wav");
    EXPECT_EQ(score.outputMidiFilename, "out.mid");
    EXPECT_EQ(score.outputSoundFilename, "out.aif");
    EXPECT_EQ(score.soundfileFormat, "A");
    EXPECT_EQ(score.sampleFormat, "f");
    EXPECT_EQ(score.nchnls, 1);
    EXPECT_EQ(score.sr, 22050);
    EXPECT_EQ(score.ksmps, 32);
    // Joined with bars so that empty flags stay visible: G and H are empty, R, N and V are set.
    EXPECT_EQ(score.flagG + "|" + score.flagR + "|" + score.flagH + "|" + score.flagN + "|" +
                  score.flagV,
              "|R||N|v");
    EXPECT_EQ(score.otherOptions, "-d");
    EXPECT_EQ(score.useEqualTemperament, 0);
    EXPECT_EQ(score.divisionsPerOctave, 19.0);
    EXPECT_EQ(score.functions, "f1 0 4096 10 1\r\nf2 0 1024 7 0 1024 1");
    EXPECT_EQ(score.testScore, "i1 0 1");
    EXPECT_EQ(fieldsOf(score.actualMinimum), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(fieldsOf(score.actualRange), (std::vector<double>{7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(fieldsOf(score.targetMinimum), (std::vector<double>{2, 1, 0.5, 7, 40, -1}));
    EXPECT_EQ(fieldsOf(score.targetRange), (std::vector<double>{3, 100, 2, 5, 50, 2}));
    // The program word 0xFFFD comes back as -3, so the program is read as a signed 16-bit value.
    EXPECT_EQ(score.instruments,
              (std::vector<CInstrument>{{"flute", "a1 oscil p5, cpspch(p4), 1\r\nout a1", -3},
                                        {"drum", "", 35}}));
    EXPECT_EQ(score.arrangement, (std::vector<std::string>{"drum", "", "flute"}));
    ASSERT_EQ(score.notes.size(), 2u);
    EXPECT_EQ(score.notes[0].opcode(), 'f');
    EXPECT_EQ(fieldsOf(score.notes[0]), (std::vector<double>{1, 0, 1, 8.25, 70, 0, 0.5}));
    EXPECT_EQ(score.notes[1].opcode(), 'i');
    EXPECT_TRUE(score.notes[1].pFields().empty());
    EXPECT_EQ(score.specialNotes, "e");

    // Storing the loaded score must give back every byte, including the seven-field 'f' note and
    // the note with no fields.
    EXPECT_EQ(storedBytes(score), bytes);
}

TEST(ScoreArchive, TheVersionByteDecidesWhetherTestScoreAndSpecialNotesAreRead)
{
    struct Case
    {
        std::uint8_t version;
        const char* testScore;
        const char* specialNotes;
    };
    // Versions 0 and 1 keep both strings from the current score, and version 2 reads only the test
    // score. Version 3 and any higher one, 7 or 255, read both; the rest of the archive reads the
    // same in every case.
    for (const Case& c :
         {Case{0, "x", "y"}, Case{1, "x", "y"}, Case{2, "i1 0 1", "y"}, Case{3, "i1 0 1", "e"},
          Case{7, "i1 0 1", "e"}, Case{255, "i1 0 1", "e"}}) {
        SCOPED_TRACE(int(c.version));
        const ScoreData score =
            loadedFrom(detailedArchive(c.version), scoreWithTestScoreAndSpecialNotes());
        EXPECT_EQ(score.testScore, c.testScore);
        EXPECT_EQ(score.specialNotes, c.specialNotes);
        EXPECT_EQ(score.filename, "song.osc");
        EXPECT_EQ(score.notes.size(), 2u);
    }
}

TEST(ScoreArchive, StringLengthsTakeTheShortestPrefixThatHoldsThem)
{
    struct Case
    {
        std::size_t length;
        std::string prefix;
    };
    // Below 255 a single length byte is used. From 255 the byte 0xFF comes first and the length
    // follows as a word.
    const std::vector<Case> cases{
        {254, Bytes().byte(0xFE).str()},
        {255, Bytes().byte(0xFF).word(255).str()},
        {300, Bytes().byte(0xFF).word(300).str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ScoreData score;
        score.filename = std::string(c.length, 'n');
        const std::string bytes = storedBytes(score);
        // substr starts at 1 to skip the version byte before the file name.
        EXPECT_EQ(bytes.substr(1, c.prefix.size()), c.prefix);
        EXPECT_EQ(bytes.substr(1 + c.prefix.size(), c.length), score.filename);
        EXPECT_EQ(loadedFrom(bytes).filename, score.filename);
    }
}

namespace {

// Each test gets its own temporary directory, a fresh CScore, and a recorder through which the
// score's message boxes and wait cursors are seen. m_recording is declared before m_ui, so it is
// built first and destroyed last.
class ScoreArchiveMembers : public ::testing::Test
{
protected:
    ScoreArchiveMembers() : m_ui(m_recording) {}

    std::string path(std::string_view name) const { return m_directory.file(name); }
    CScore& score() { return *m_score; }

    // A score that differs from every archive of the tests.
    void fillScore()
    {
        m_score->setFilename("before.osc");
        m_score->setTestScore("x");
        m_score->setSpecialNotes("y");
        m_score->noteAdd(1, 2, 3, 4, 5, 6);
        m_score->instrumentAdd("oboe", "out 0", 68);
        m_score->setArrangement(0, "oboe");
    }
    std::string scoreBytes() const { return storedBytes(m_score->data()); }

    TemporaryDirectory m_directory;
    RecordingUiServices m_recording;
    framework::ScopedUiServices m_ui;
    automation::Ref<CScore> m_score = automation::Ref<CScore>::share(new CScore);
};

} // namespace

TEST_F(ScoreArchiveMembers, ExportWritesTheArchiveInPlaceOfTheOldFile)
{
    const std::string target = path("song.osc");
    // A 5000-byte old file, longer than the archive: after export it must hold exactly the 272
    // archive bytes, with none of its old tail.
    writeBytes(target, std::string(5000, 'z'));
    score().setFilename("Score00.osc");
    EXPECT_EQ(score().exportFile(target), 0);
    EXPECT_EQ(readBytes(target), freshFirstScoreArchive());
    // Exporting does not rename the score after the target path.
    EXPECT_EQ(score().filename(), "Score00.osc");
    // A single entry in the directory: the export leaves no other file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_directory.path()), fs::directory_iterator()),
              1);

    // Extensions with no export format still return 0 but create no file.
    EXPECT_EQ(score().exportFile(path("notes.txt")), 0);
    EXPECT_EQ(score().exportFile(path("noextension")), 0);
    EXPECT_FALSE(fs::exists(path("notes.txt")));
    EXPECT_FALSE(fs::exists(path("noextension")));

    // A missing folder is not created; the export throws FileNotFound instead of returning a code.
    try {
        score().exportFile(path("missing/song.osc"));
        FAIL() << "exported into a missing directory";
    } catch (const FileException& failure) {
        EXPECT_EQ(failure.cause(), FileCause::FileNotFound);
    }
}

TEST_F(ScoreArchiveMembers, ImportReadsAnArchiveByItsExtensionInAnyCase)
{
    fs::create_directory(path("MY.DIR"));
    const std::string archive = detailedArchive(3);
    // Only the last extension decides, in any letter case, so d.tar.osc is an archive.
    for (const char* name : {"a.osc", "b.OSC", "c.Osc", "d.tar.osc"}) {
        SCOPED_TRACE(name);
        fillScore();
        writeBytes(path(name), archive);
        EXPECT_EQ(score().importFile(path(name)), 0);
        // The imported score stores back to exactly the archive bytes, so nothing of the filled
        // score survives.
        EXPECT_EQ(scoreBytes(), archive);
        EXPECT_FALSE(score().busy());
    }
    // None of these ends in an archive extension; the dot in MY.DIR does not count. Import returns
    // 0 without touching the score.
    for (const char* name : {"e.txt", "f.osc.txt", "noextension", "MY.DIR/SCORE", "g.osc2"}) {
        SCOPED_TRACE(name);
        fillScore();
        const std::string before = scoreBytes();
        writeBytes(path(name), archive);
        EXPECT_EQ(score().importFile(path(name)), 0);
        EXPECT_EQ(scoreBytes(), before);
    }
}

TEST_F(ScoreArchiveMembers, OtherExtensionsReachTheirFormatsMembers)
{
    score().noteAdd(1, 0, 1, 8, 70, 0);
    score().instrumentAdd("flute", "a1 oscil 10000, 440, 1\r\nout a1", 0);
    for (const char* name : {"x.sco", "x.ORC", "x.Mid", "x.dat", "x.mvl"})
        EXPECT_EQ(score().exportFile(path(name)), 0) << name;
    // A MIDI file starts with the MThd chunk id.
    EXPECT_EQ(readBytes(path("x.Mid")).substr(0, 4), "MThd");
    EXPECT_NE(readBytes(path("x.ORC")).find("instr 1"), std::string::npos);
    EXPECT_FALSE(readBytes(path("x.dat")).empty());
    EXPECT_FALSE(readBytes(path("x.mvl")).empty());

    struct Case
    {
        const char* name;
        std::int32_t notes;
        std::int32_t instruments;
    };
    // Each format gives back only what it holds: notes from the score and MIDI files, the
    // instrument from the orchestra, neither from x.dat.
    for (const Case& c :
         {Case{"x.sco", 1, 0}, Case{"x.ORC", 0, 1}, Case{"x.Mid", 1, 0}, Case{"x.dat", 0, 0}}) {
        SCOPED_TRACE(c.name);
        score().initialize();
        EXPECT_EQ(score().importFile(path(c.name)), 0);
        EXPECT_EQ(score().noteCount(), c.notes);
        EXPECT_EQ(score().instrumentCount(), c.instruments);
    }
    // The text dump gives back only the temperament options, with its own result.
    score().setDivisionsPerOctave(5);
    // For .mvl, importFile returns whatever importAllText returns, and brings back the 12
    // divisions written at export.
    EXPECT_EQ(score().importFile(path("x.mvl")), score().importAllText(path("x.mvl")));
    EXPECT_EQ(score().divisionsPerOctave(), 12.0);

    // open reads a known format, then names the score after the path with the extension .OSC.
    EXPECT_EQ(score().open(path("x.sco")), 0);
    EXPECT_EQ(score().noteCount(), 1);
    EXPECT_EQ(score().filename(), path("x.OSC"));
}

TEST_F(ScoreArchiveMembers, AReadOnlyArchiveCanBeRead)
{
    const std::string archive = path("locked.osc");
    writeBytes(archive, detailedArchive(3));
    // Import succeeds on a file with no write permission. It takes the name stored in the archive,
    // not the path.
    ASSERT_EQ(::chmod(archive.c_str(), 0444), 0);
    EXPECT_EQ(score().importFile(archive), 0);
    EXPECT_EQ(score().filename(), "song.osc");
}

TEST_F(ScoreArchiveMembers, EveryTruncatedArchiveFailsWithEndOfFileAndChangesNothing)
{
    const std::string archive = detailedArchive(3);
    fillScore();
    const std::string before = scoreBytes();
    // Every prefix, from zero bytes to one short of the whole archive, must end in 3 with the
    // score and busy flag as before.
    for (std::size_t length = 0; length < archive.size(); ++length) {
        SCOPED_TRACE(length);
        // A new file each time: rewriting one file makes the file system flush it.
        const std::string truncated = path("truncated" + std::to_string(length) + ".osc");
        writeBytes(truncated, archive.substr(0, length));
        EXPECT_EQ(score().importFile(truncated), 3);
        EXPECT_EQ(scoreBytes(), before);
        EXPECT_FALSE(score().busy());
    }
    // Truncation shows only in the result: no message box is shown for any length.
    EXPECT_TRUE(m_recording.callsOf(UiCallKind::MessageBox).empty());
}

// A device that never ends is read no further than a file of the format goes,
// then refused: an archive past the most that an archive from a device may
// hold, a text at its first line too long for any text, a MIDI file at its
// head. Nothing is added to the score.
TEST_F(ScoreArchiveMembers, EveryFormatRefusesADeviceThatNeverEnds)
{
    fillScore();
    const std::string before = scoreBytes();
    for (const char* name : {"zero.osc", "zero.sco", "zero.orc", "zero.mid", "zero.mvl"})
        fs::create_symlink("/dev/zero", path(name));
    fs::create_symlink("/dev/urandom", path("random.mid"));
    // Reads a CMidiFile directly, outside the score.
    const auto midiObjectRead = [this] {
        automation::Ref<CMidiFile> file = automation::Ref<CMidiFile>::share(new CMidiFile);
        file->open(path("zero.mid"));
        return file->read();
    };
    const auto insideFileLoad = [this] {
        std::int32_t offset = 0;
        return score().loadFromInsideFile(path("zero.osc"), offset, offset);
    };

    // Generic is the result for a refusal that shows a message.
    constexpr std::int32_t Generic = 1;
    // File failures of the archive leave the member.
    constexpr std::int32_t Leaves = -2;
    constexpr const char* PastStreamLimit = "goes on past 32 MiB.";
    constexpr const char* LineTooLong = "a line of it is longer than 16 MiB.";
    const struct
    {
        const char* name;
        std::function<std::int32_t()> read;
        std::int32_t result;
        // What the message shown says, when one is.
        const char* message;
    } cases[] = {
        {"archive", [this] { return score().importFile(path("zero.osc")); }, Leaves, nullptr},
        {"archive inside a file", insideFileLoad, Generic, PastStreamLimit},
        {"Csound score", [this] { return score().importFile(path("zero.sco")); }, Generic,
         LineTooLong},
        {"Csound orchestra", [this] { return score().importFile(path("zero.orc")); }, Generic,
         LineTooLong},
        {"function statements", [this] { return score().importFunctions(path("zero.sco")); },
         Generic, LineTooLong},
        {"MIDI file", [this] { return score().importFile(path("zero.mid")); }, EINVAL, nullptr},
        {"random MIDI file", [this] { return score().importFile(path("random.mid")); }, EINVAL,
         nullptr},
        {"MIDI file object", midiObjectRead, EINVAL, nullptr},
        {"text dump", [this] { return score().importFile(path("zero.mvl")); },
         CScore::ImportAllTextResult, LineTooLong},
    };
    // clearCalls makes each case count only its own message boxes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_recording.clearCalls();
        std::int32_t result = 0;
        try {
            result = c.read();
        } catch (const FileException& failure) {
            EXPECT_EQ(failure.osError(), EFBIG);
            result = Leaves;
        }
        EXPECT_EQ(result, c.result);
        const auto messages = m_recording.callsOf(UiCallKind::MessageBox);
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(messages[0].text.find(c.message), std::string::npos) << messages[0].text;
        }
        // Every refusal leaves the filled score byte for byte as it was and not busy.
        EXPECT_EQ(scoreBytes(), before);
        EXPECT_FALSE(score().busy());
    }
}

// A regular file far larger than any file of its format (three gigabytes of
// zero bytes, which take no disk) is read no further than the format needs:
// the archive readers find an empty archive of version 0 at its head and
// leave the rest, the texts refuse its first line, the MIDI readers its size.
TEST_F(ScoreArchiveMembers, EveryReaderStopsEarlyInAHugeFile)
{
    const std::string huge = path("huge");
    std::ofstream(huge).close();
    // 3 << 30 bytes, three GiB.
    fs::resize_file(huge, std::uint64_t{3} << 30);
    for (const char* name : {"huge.osc", "huge.sco", "huge.orc", "huge.mid", "huge.mvl"})
        fs::create_symlink(huge, path(name));
    fillScore();
    const ScoreData filled = score().data();
    const std::string before = scoreBytes();
    // 61 zero bytes make a whole version-0 archive. That is 39 bytes of texts and options with no
    // test score, four scale records of 4 bytes (marker, opcode, zero count), and three zero
    // counts with no special notes.
    constexpr std::size_t EmptyArchiveSize = 61;
    // The score expected after reading that empty archive over the filled one; version 0 keeps the
    // filled test score and special notes.
    const std::string emptied =
        storedBytes(loadedFrom(std::string(EmptyArchiveSize, '\0'), score().data()));

    std::int32_t insideFileEnd = 0;
    const auto insideFileLoad = [&] {
        std::int32_t start = 0;
        const std::int32_t result = score().loadFromInsideFile(path("huge.osc"), start, start);
        // Copies the end offset out so the test can check that the reader stopped 61 bytes in.
        insideFileEnd = start;
        return result;
    };
    const auto midiObjectRead = [this] {
        automation::Ref<CMidiFile> file = automation::Ref<CMidiFile>::share(new CMidiFile);
        file->open(path("huge.mid"));
        return file->read();
    };
    constexpr std::int32_t Generic = 1;
    constexpr const char* LineTooLong =
        "huge.sco was not read: a line of it is longer than 16 MiB.";
    const struct
    {
        const char* name;
        std::function<std::int32_t()> read;
        std::int32_t result;
        const char* message;
        // The score afterwards, when it is not the score before.
        const std::string* after;
    } cases[] = {
        {"archive", [this] { return score().importFile(path("huge.osc")); }, 0, nullptr, &emptied},
        {"archive inside a file", insideFileLoad, 0, nullptr, &emptied},
        {"Csound score", [this] { return score().importFile(path("huge.sco")); }, Generic,
         LineTooLong, nullptr},
        {"Csound score member", [this] { return score().importScore(path("huge.sco")); }, Generic,
         LineTooLong, nullptr},
        {"function statements", [this] { return score().importFunctions(path("huge.sco")); },
         Generic, LineTooLong, nullptr},
        {"Csound orchestra", [this] { return score().importOrchestra(path("huge.orc")); }, Generic,
         "huge.orc was not read: a line of it is longer than 16 MiB.", nullptr},
        {"MIDI file", [this] { return score().importMidi(path("huge.mid")); }, EFBIG, nullptr,
         nullptr},
        {"MIDI file object", midiObjectRead, EFBIG, nullptr, nullptr},
        {"text dump", [this] { return score().importAllText(path("huge.mvl")); },
         CScore::ImportAllTextResult, "huge.mvl was not read: a line of it is longer than 16 MiB.",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_recording.clearCalls();
        EXPECT_EQ(c.read(), c.result);
        const auto messages = m_recording.callsOf(UiCallKind::MessageBox);
        ASSERT_EQ(messages.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_NE(messages[0].text.find(c.message), std::string::npos) << messages[0].text;
        }
        EXPECT_EQ(scoreBytes(), c.after ? *c.after : before);
        EXPECT_FALSE(score().busy());
        // The archive cases change the score, so it is put back to the filled state before the
        // next case.
        score().data() = filled;
    }
    EXPECT_EQ(insideFileEnd, static_cast<std::int32_t>(EmptyArchiveSize));
}

TEST_F(ScoreArchiveMembers, HostileCountsAndLengthsFailWithEndOfFile)
{
    // Each patch claims far more items or bytes than follow, through the word 0xFFFF and then the
    // int32 -1.
    const std::string huge32 = Bytes().word(0xFFFF).int32(-1).str();
    const std::string fresh = freshFirstScoreArchive();
    const std::size_t nameAt = 1;
    // Offsets come from the layout traced in freshFirstScoreArchive: the first scale record at 57,
    // its field count at 59, and the counts at 265, 267 and 269 after four 52-byte records.
    const std::size_t firstScaleRecordAt = 57;
    const std::size_t firstScaleCountAt = firstScaleRecordAt + 2;
    const std::size_t instrumentCountAt = firstScaleRecordAt + 4 * 52;
    // Replaces the element of `size` bytes at `at` with `replacement`.
    auto patched = [&](std::size_t at, std::size_t size, const std::string& replacement) {
        return fresh.substr(0, at) + replacement + fresh.substr(at + size);
    };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The name's 12 bytes (length byte and 11 characters) become a length prefix with nothing
    // after it. The last two note-count cases claim one note, followed only by the one-byte
    // special notes text or by a note whose field count is huge.
    const std::vector<Case> cases{
        {"string length", patched(nameAt, 12, Bytes().byte(0xFF).raw(huge32).str())},
        {"wide string length",
         patched(nameAt, 12, Bytes().byte(0xFF).word(0xFFFE).byte(0xFF).raw(huge32).str())},
        {"scale record p-fields", patched(firstScaleCountAt, 2, huge32)},
        {"instrument count", patched(instrumentCountAt, 2, huge32)},
        {"arrangement count", patched(instrumentCountAt + 2, 2, huge32)},
        {"note count", patched(instrumentCountAt + 4, 2, huge32)},
        {"note count just too large", patched(instrumentCountAt + 4, 2, Bytes().word(1).str())},
        {"note p-fields",
         patched(instrumentCountAt + 4, 2, Bytes().word(1).byte(1).byte('i').raw(huge32).str())},
    };
    // Confirms the offset arithmetic: the first scale record's field count must be 6.
    ASSERT_EQ(fresh.substr(firstScaleCountAt, 2), Bytes().word(6).str());
    fillScore();
    const std::string before = scoreBytes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path("hostile.osc"), c.bytes);
        // Every hostile archive must fail with 3 and leave the score as it was.
        EXPECT_EQ(score().importFile(path("hostile.osc")), 3);
        EXPECT_EQ(scoreBytes(), before);
    }
}

TEST_F(ScoreArchiveMembers, OpenResetsTheScoreAndNamesItAfterThePath)
{
    struct Case
    {
        const char* path;
        const char* filename;
    };
    // For a non-archive path the last extension of the file part is replaced with .OSC, or .OSC is
    // added when there is none; dots in folder names stay.
    for (const Case& c :
         {Case{"My.Dir/Song.txt", "My.Dir/Song.OSC"}, Case{"Song.tar.txt", "Song.tar.OSC"},
          Case{"My.Dir/Song", "My.Dir/Song.OSC"}, Case{"Song.", "Song.OSC"},
          Case{"/abs/Song.Dat", "/abs/Song.OSC"}}) {
        SCOPED_TRACE(c.path);
        fillScore();
        EXPECT_EQ(score().open(c.path), 0);
        EXPECT_EQ(score().filename(), c.filename);
        EXPECT_EQ(score().noteCount(), 0);
        EXPECT_EQ(score().instrumentCount(), 0);
        EXPECT_EQ(score().testScore(), "");
        EXPECT_EQ(score().specialNotes(), "y"); // Initialize keeps the special notes
        EXPECT_FALSE(score().busy());
    }
}

TEST_F(ScoreArchiveMembers, OpenOfAnArchiveKeepsItsPathAsTheName)
{
    // An opened archive takes its path, in the path's own letter case, as its name, instead of the
    // stored song.osc; the other fields come from the archive.
    for (const char* name : {"Mixed.Case.osc", "UPPER.OSC"}) {
        SCOPED_TRACE(name);
        fillScore();
        writeBytes(path(name), detailedArchive(3));
        EXPECT_EQ(score().open(path(name)), 0);
        EXPECT_EQ(score().filename(), path(name));
        EXPECT_EQ(score().noteCount(), 2);
        EXPECT_EQ(score().data().outputMidiFilename, "out.mid");
    }

    fillScore();
    // These 40 bytes end after the fifth file name. open returns 3, yet the score is already reset
    // and named after the path, unlike importFile, which leaves the score alone.
    writeBytes(path("short.osc"), detailedArchive(3).substr(0, 40));
    EXPECT_EQ(score().open(path("short.osc")), 3);
    EXPECT_EQ(score().filename(), path("short.osc"));
    EXPECT_EQ(score().noteCount(), 0);
}

TEST_F(ScoreArchiveMembers, AMissingArchiveLeavesTheMemberAndTheScoreUsable)
{
    fillScore();
    const std::string before = scoreBytes();
    try {
        // A missing archive is an exception, not a result code.
        score().importFile(path("missing.osc"));
        FAIL() << "a missing archive was read";
    } catch (const FileException& failure) {
        EXPECT_EQ(failure.cause(), FileCause::FileNotFound);
    }
    EXPECT_EQ(scoreBytes(), before);
    EXPECT_FALSE(score().busy());

    // open throws as well, but only after resetting. The name becomes the default for the current
    // created-score count, and the notes are gone.
    EXPECT_THROW(score().open(path("missing.osc")), FileException);
    EXPECT_EQ(score().filename(), defaultScoreFilename(CScore::createdScoreCount()));
    EXPECT_EQ(score().noteCount(), 0);
    EXPECT_FALSE(score().busy());
    // Every wait cursor begun is also ended, even though the call threw.
    EXPECT_EQ(m_recording.callsOf(UiCallKind::BeginWaitCursor).size(),
              m_recording.callsOf(UiCallKind::EndWaitCursor).size());
    EXPECT_TRUE(m_recording.callsOf(UiCallKind::MessageBox).empty());

    // An empty archive fails at its first byte with the end-of-file result 3, not an exception.
    writeBytes(path("empty.osc"), "");
    fillScore();
    EXPECT_EQ(score().importFile(path("empty.osc")), 3);
}

// The file's own message names the file and the cause; the code stays that
// of the internal application error.
TEST_F(ScoreArchiveMembers, AutomationCallersReceiveFileFailuresWithTheFilesMessage)
{
    // Drives the score through its dispatch interface, as an automation caller would.
    automation::DispatchDriver driver(automation::Ref<automation::Dispatch>::share(m_score.get()));
    constexpr automation::DispId Export = 28, Import = 29, Open = 50;
    // A file in a folder that is missing names the folder.
    for (const auto& [member, file, named] : {std::tuple{Import, "missing.osc", "missing.osc"},
                                              std::tuple{Open, "missing.osc", "missing.osc"},
                                              std::tuple{Export, "missing/out.osc", "missing"}}) {
        // A missing file is named by its own path; export into a missing folder names the folder,
        // missing.
        SCOPED_TRACE(member);
        try {
            driver.call(member, {path(file)});
            FAIL() << "the call succeeded";
        } catch (const automation::DispatchException& failure) {
            // 61704 for each of the three members.
            EXPECT_EQ(failure.code(), 61704);
            EXPECT_EQ(failure.description(), path(named) + " was not found.");
        }
    }
    writeBytes(path("empty.osc"), "");
    // Through automation, end of file stays a result of 3 rather than an exception.
    EXPECT_EQ(driver.call(Import, {path("empty.osc")}), automation::Variant(std::int32_t{3}));
}

TEST_F(ScoreArchiveMembers, InsideFileStorageKeepsTheBytesAroundIt)
{
    // Byte i holds i * 7 + 1 (mod 256), so a shift or overwrite of the surrounding bytes would
    // show.
    std::string document(1000, '\0');
    for (std::size_t i = 0; i < document.size(); ++i)
        document[i] = static_cast<char>(i * 7 + 1);
    const std::string file = path("doc.bvk");
    writeBytes(file, document);

    fillScore();
    const std::string archive = scoreBytes();
    // The archive must fit between offset 100 and the end of the 1000-byte file.
    ASSERT_LT(archive.size(), 900u);
    std::int32_t offset = 100; // one variable as start and end, as callers do
    // The one variable serves as both start and end, so the start must be read before the end is
    // written into it.
    EXPECT_EQ(score().saveToInsideFile(file, offset, offset), 0);
    EXPECT_EQ(offset, 100 + std::int32_t(archive.size()));
    // The archive overwrites bytes in place from 100; the bytes before it and past its end are
    // untouched, and the file keeps its length.
    EXPECT_EQ(readBytes(file), document.substr(0, 100) + archive + document.substr(offset));

    score().initialize();
    offset = 100;
    // Loading from the same offset reports the same end and gives back the same score.
    EXPECT_EQ(score().loadFromInsideFile(file, offset, offset), 0);
    EXPECT_EQ(offset, 100 + std::int32_t(archive.size()));
    EXPECT_EQ(scoreBytes(), archive);
    EXPECT_TRUE(m_recording.callsOf(UiCallKind::MessageBox).empty());
}

TEST_F(ScoreArchiveMembers, InsideFileLoadGivesBackItsReadAheadOnLongArchives)
{
    const std::string file = path("doc.bvk");
    writeBytes(file, "HEAD");
    // Each note takes some 50 bytes of the archive.
    const auto noteCount = static_cast<int>(3 * ArchiveReader::kBufferSize / 50 + 1000);
    for (int i = 0; i < noteCount; ++i)
        score().noteAdd(1, i, 1, 8, 60, 0);
    std::int32_t start = 4, end = 0;
    ASSERT_EQ(score().saveToInsideFile(file, start, end), 0);
    const std::string archive = scoreBytes();
    ASSERT_GT(archive.size(), 3 * ArchiveReader::kBufferSize);
    EXPECT_EQ(end, 4 + std::int32_t(archive.size()));
    // 5000 trailing bytes after the archive for the reader to read ahead into.
    std::ofstream(file, std::ios::binary | std::ios::app) << std::string(5000, 't');

    // Empties the notes so the reload is visible.
    score().setNoteCount(0);
    std::int32_t loadedEnd = 0;
    EXPECT_EQ(score().loadFromInsideFile(file, start, loadedEnd), 0);
    EXPECT_EQ(loadedEnd, end);
    EXPECT_EQ(scoreBytes(), archive);
}

TEST_F(ScoreArchiveMembers, InsideFileFailuresAreShownAndReturnTheirCause)
{
    const std::string file = path("doc.bvk");
    const std::string document(300, 'd');
    writeBytes(file, document);
    struct Case
    {
        const char* what;
        std::string path;
        std::int32_t start;
        std::int32_t cause;
        std::string message;
    };
    // Causes 2, 9 and 14 go with their messages. The file is 300 bytes, so start 301 lies past its
    // end.
    const std::vector<Case> cases{
        {"missing file", path("none.bvk"), 0, 2, path("none.bvk") + " was not found."},
        {"negative start", file, -1, 9, "Seek failed on " + file},
        {"start past the end", file, 301, 14,
         "An attempt was made to access " + file + " past its end."},
    };
    fillScore();
    const std::string before = scoreBytes();
    for (const Case& c : cases) {
        for (bool saving : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (saving ? " saving" : " loading"));
            m_recording.clearCalls();
            // end starts at -5 so the test can show that no failure writes it.
            std::int32_t start = c.start, end = -5;
            const std::int32_t result = saving ? score().saveToInsideFile(c.path, start, end)
                                               : score().loadFromInsideFile(c.path, start, end);
            EXPECT_EQ(result, c.cause);
            EXPECT_EQ(end, -5);
            const auto boxes = m_recording.callsOf(UiCallKind::MessageBox);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.message);
            // Each failure shows one message box with this caption and only an Ok button.
            EXPECT_EQ(boxes[0].caption, "PALVERO");
            EXPECT_EQ(boxes[0].buttons, framework::MessageBoxButtons::Ok);
        }
    }
    // Neither failed save changed the document or created none.bvk.
    EXPECT_EQ(readBytes(file), document);
    EXPECT_FALSE(fs::exists(path("none.bvk")));

    m_recording.clearCalls();
    // Start 250 leaves 50 'd' bytes, too few for an archive. The load returns 3 and, unlike
    // importFile on a truncated file, shows the past-end message.
    std::int32_t start = 250, end = -5;
    EXPECT_EQ(score().loadFromInsideFile(file, start, end), 3);
    EXPECT_EQ(end, -5);
    EXPECT_EQ(scoreBytes(), before);
    const auto boxes = m_recording.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "An attempt was made to access " + file + " past its end.");
}
