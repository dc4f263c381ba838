/*
 * Tests the little-endian format shared by ArchiveWriter and ArchiveReader: the bytes of each
 * value, the variable-width prefixes of strings and counts, the EndOfFile errors that short or
 * overstated data raise, and how both classes work inside a File whose position other data also
 * uses. A writer holds its bytes until it is flushed, closed or destroyed. A reader reads ahead,
 * and on close or destruction it gives back what it did not use, so the file ends up exactly at
 * the archive's end.
 */
#include "framework/archive_stream.h"
#include "framework/file.h"
#include "temporary_directory.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace morvane::framework {
namespace {

using test_support::TemporaryDirectory;

// Each int is cut to a char, so 0xFF becomes the byte 255.
std::string bytesOf(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// Closes the writer before returning, since the string receives nothing until the writer flushes.
std::string stored(const std::function<void(ArchiveWriter&)>& store)
{
    std::string bytes;
    ArchiveWriter writer(bytes);
    store(writer);
    writer.close();
    return bytes;
}

// Gives None when action throws nothing; only ArchiveException is caught, so a FileException
// passes through to the test.
ArchiveCause archiveCauseOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ArchiveException& exception) {
        return exception.cause();
    }
    return ArchiveCause::None;
}

TEST(ArchiveWriter, StoresValuesLittleEndian)
{
    // Values follow one another with no padding: 1 + 2 + 2 + 4 + 4 + 8 + 2 = 23 bytes.
    const std::string bytes = stored([](ArchiveWriter& writer) {
        writer.writeByte(0xAB);
        writer.writeInt16(-2);
        writer.writeUInt16(0x1234);
        // -0x789ABCDF is 0x87654321 as a 32-bit two's complement value, so its bytes come out as
        // 21 43 65 87.
        writer.writeInt32(-0x789ABCDF);
        writer.writeUInt32(0xDEADBEEF);
        writer.writeDouble(1.0);
        writer.writeBytes("xy", 2);
    });
    EXPECT_EQ(bytes,
              bytesOf({0xAB, 0xFE, 0xFF, 0x34, 0x12, 0x21, 0x43, 0x65, 0x87, 0xEF, 0xBE, 0xAD,
                       0xDE, 0,    0,    0,    0,    0,    0,    0xF0, 0x3F, 'x',  'y'}));
}

TEST(ArchiveWriter, ChoosesTheStringLengthPrefixByLength)
{
    struct Case
    {
        std::size_t length;
        std::string prefix;
    };
    // A length below 255 takes one byte. Up to 0xFFFD it is 0xFF followed by a 16-bit word. From
    // 0xFFFE on it is 0xFF, then the word 0xFFFF, then a 32-bit length. The word 0xFFFE is kept
    // out of the two-byte form because FF FE FF introduces a 16-bit string, as the reader tests
    // show.
    const std::vector<Case> cases = {
        {0, bytesOf({0})},
        {254, bytesOf({0xFE})},
        {255, bytesOf({0xFF, 0xFF, 0x00})},
        {0xFFFD, bytesOf({0xFF, 0xFD, 0xFF})},
        {0xFFFE, bytesOf({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0x12345, bytesOf({0xFF, 0xFF, 0xFF, 0x45, 0x23, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'q');
        const std::string bytes = stored([&](ArchiveWriter& writer) { writer.writeString(text); });
        EXPECT_EQ(bytes, c.prefix + text) << "length " << c.length;

        ArchiveReader reader(bytes);
        EXPECT_EQ(reader.readString(), text) << "length " << c.length;
        EXPECT_EQ(reader.bytesLeft(), 0u);
    }
}

TEST(ArchiveWriter, ChoosesTheCountPrefixByCount)
{
    struct Case
    {
        std::uint64_t count;
        std::string bytes;
    };
    // A count up to 0xFFFE takes two bytes; 0xFFFF in those bytes means a 32-bit count follows, so
    // the count 0xFFFF itself takes six bytes.
    const std::vector<Case> cases = {
        {0, bytesOf({0, 0})},
        {0xFFFE, bytesOf({0xFE, 0xFF})},
        {0xFFFF, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {0xFFFFFFFF, bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stored([&](ArchiveWriter& writer) { writer.writeCount(c.count); }), c.bytes)
            << "count " << c.count;
        ArchiveReader reader(c.bytes);
        // With a record size of 0, no room is needed after the count, so these bare counts read
        // back with nothing following them.
        EXPECT_EQ(reader.readCount(0), c.count);
    }
    std::string bytes;
    ArchiveWriter writer(bytes);
    // A count past 32 bits has no encoding and is refused with Generic.
    EXPECT_EQ(archiveCauseOf([&] { writer.writeCount(0x100000000); }), ArchiveCause::Generic);
}

TEST(ArchiveWriter, FlushesWhatIsLeftWhenDestroyedAndRefusesWritesAfterClose)
{
    std::string bytes;
    {
        ArchiveWriter writer(bytes);
        writer.writeUInt32(7);
        EXPECT_TRUE(bytes.empty()) << "written before flush";
    }
    EXPECT_EQ(bytes, bytesOf({7, 0, 0, 0}));

    ArchiveWriter writer(bytes);
    writer.close();
    // After close, every write is refused with Generic and nothing is added, so the string keeps
    // its four bytes.
    EXPECT_EQ(archiveCauseOf([&] { writer.writeByte(1); }), ArchiveCause::Generic);
    EXPECT_EQ(archiveCauseOf([&] { writer.writeString("late"); }), ArchiveCause::Generic);
    EXPECT_EQ(bytes.size(), 4u);
}

TEST(ArchiveWriter, ReportsAFailingFileOnClose)
{
    // Every write to /dev/full fails with ENOSPC. The double's eight bytes wait in the writer, so
    // the failure only appears at close, and it comes as a FileException naming the file, not as
    // an ArchiveException.
    File full = File::open("/dev/full", OpenMode::ReadWrite);
    ArchiveWriter writer(full);
    writer.writeDouble(1.5);
    try {
        writer.close();
        FAIL() << "close succeeded";
    } catch (const FileException& exception) {
        EXPECT_EQ(exception.cause(), FileCause::DiskFull);
        EXPECT_EQ(exception.fileName(), "/dev/full");
    }
}

TEST(ArchiveReader, ThrowsEndOfFileForEveryReadPastTheEnd)
{
    const std::string twoBytes = bytesOf({1, 2});
    // After the first readByte, only the byte 2 is left. That is too little for any fixed-size
    // value, for a count's two bytes, and for the two characters that a string with length byte 2
    // would need.
    const std::vector<std::pair<const char*, std::function<void(ArchiveReader&)>>> reads = {
        {"int16", [](ArchiveReader& r) { r.readInt16(); }},
        {"uint16", [](ArchiveReader& r) { r.readUInt16(); }},
        {"int32", [](ArchiveReader& r) { r.readInt32(); }},
        {"uint32", [](ArchiveReader& r) { r.readUInt32(); }},
        {"double", [](ArchiveReader& r) { r.readDouble(); }},
        {"bytes",
         [](ArchiveReader& r) {
             char buffer[3];
             r.readBytes(buffer, 3);
         }},
        {"string", [](ArchiveReader& r) { r.readString(); }},
        {"count", [](ArchiveReader& r) { r.readCount(); }},
    };
    for (const auto& read : reads) {
        ArchiveReader reader(twoBytes);
        EXPECT_EQ(reader.readByte(), 1);
        EXPECT_EQ(archiveCauseOf([&] { read.second(reader); }), ArchiveCause::EndOfFile)
            << read.first;
    }
    ArchiveReader empty(std::string_view{});
    EXPECT_EQ(archiveCauseOf([&] { empty.readByte(); }), ArchiveCause::EndOfFile);
}

TEST(ArchiveReader, RejectsLengthsAndCountsThatCannotFit)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::function<void(ArchiveReader&)> read;
    };
    const auto readString = [](ArchiveReader& r) { r.readString(); };
    // Each prefix claims more than the bytes that follow: 10 with two left, 256 with one,
    // 0xFFFFFFFF with one, three 16-bit units in five bytes, a wide count of 0xFFFFFFFF, a count
    // of 0xFFFFFFFF with three bytes, and three 3-byte records in eight bytes.
    const std::vector<Case> cases = {
        {"byte length", bytesOf({10, 'a', 'b'}), readString},
        {"word length", bytesOf({0xFF, 0x00, 0x01, 'a'}), readString},
        {"huge length", bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), readString},
        {"wide length", bytesOf({0xFF, 0xFE, 0xFF, 3, 'a', 0, 'b', 0, 'c'}), readString},
        {"huge wide length",
         bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}), readString},
        {"count", bytesOf({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}),
         [](ArchiveReader& r) { r.readCount(); }},
        {"count of records", bytesOf({3, 0, 1, 2, 3, 4, 5, 6, 7, 8}),
         [](ArchiveReader& r) { r.readCount(3); }},
    };
    for (const Case& c : cases) {
        ArchiveReader reader(c.bytes);
        EXPECT_EQ(archiveCauseOf([&] { c.read(reader); }), ArchiveCause::EndOfFile) << c.what;
    }

    // A ninth byte lets the three 3-byte records fit; readCount only checks the room and leaves
    // all nine bytes unread.
    const std::string threeRecords = bytesOf({3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    ArchiveReader fitting(threeRecords);
    EXPECT_EQ(fitting.readCount(3), 3u);
    EXPECT_EQ(fitting.bytesLeft(), 9u);
}

TEST(ArchiveReader, ConvertsSixteenBitStringsToEightBitText)
{
    // Units that fit in a byte, 0x0041 and 0x00E9, keep their value; 0x20AC and the lone 0xD83D do
    // not fit, and each becomes '?'.
    const std::string shortForm =
        bytesOf({0xFF, 0xFE, 0xFF, 4, 'A', 0, 0xE9, 0x00, 0xAC, 0x20, 0x3D, 0xD8});
    EXPECT_EQ(ArchiveReader(shortForm).readString(), "A\xE9??");

    // Prefixes nest: after FF FE FF, the unit count uses the same byte, word and 32-bit forms.
    // Here 0xFF and the word 0x012C give 300 units, and a later example uses 0xFF, 0xFFFF and then
    // 32-bit 2.
    std::string wordForm = bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01});
    for (int i = 0; i < 300; ++i) {
        wordForm += bytesOf({'a' + i % 26, 0});
    }
    const std::string text = ArchiveReader(wordForm).readString();
    ASSERT_EQ(text.size(), 300u);
    EXPECT_EQ(text.substr(0, 3), "abc");
    EXPECT_EQ(text.back(), static_cast<char>('a' + 299 % 26));

    const std::string longForm =
        bytesOf({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'o', 0, 'k', 0});
    EXPECT_EQ(ArchiveReader(longForm).readString(), "ok");
}

TEST(ArchiveReader, ReadsBackEveryKindOfValue)
{
    const std::string bytes = stored([](ArchiveWriter& writer) {
        writer.writeByte(200);
        writer.writeInt16(std::numeric_limits<std::int16_t>::min());
        writer.writeUInt16(65535);
        writer.writeInt32(std::numeric_limits<std::int32_t>::min());
        writer.writeUInt32(4000000000u);
        writer.writeDouble(-0.0);
        writer.writeDouble(std::numeric_limits<double>::quiet_NaN());
        writer.writeString("");
        writer.writeString(std::string("a\0b", 3));
        // 70000 is above 0xFFFE, so this count takes the six-byte form.
        writer.writeCount(70000);
    });
    ArchiveReader reader(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(reader.readByte(), 200);
    EXPECT_EQ(reader.readInt16(), std::numeric_limits<std::int16_t>::min());
    EXPECT_EQ(reader.readUInt16(), 65535);
    EXPECT_EQ(reader.readInt32(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(reader.readUInt32(), 4000000000u);
    const double negativeZero = reader.readDouble();
    // -0.0 compares equal to 0.0, so only the sign bit shows that the double's bits came back
    // unchanged.
    EXPECT_TRUE(negativeZero == 0.0 && std::signbit(negativeZero));
    EXPECT_TRUE(std::isnan(reader.readDouble()));
    EXPECT_EQ(reader.readString(), "");
    EXPECT_EQ(reader.readString(), std::string("a\0b", 3));
    EXPECT_EQ(reader.readCount(0), 70000u);
    EXPECT_EQ(reader.bytesLeft(), 0u);
}

// A note record as the documents store it: 1 + 1 + 2 + 6 * 8 bytes.
struct Note
{
    std::uint8_t kind;
    std::uint8_t channel;
    std::int16_t instrument;
    double values[6];
};

// Every field is derived from i, kind from its low byte and channel from the next one, so a record
// read from the wrong offset fails to match.
Note noteNumber(int i)
{
    Note note{static_cast<std::uint8_t>(i),
              static_cast<std::uint8_t>(i >> 8),
              static_cast<std::int16_t>(-i),
              {}};
    for (int v = 0; v < 6; ++v) {
        note.values[v] = i * 0.5 + v;
    }
    return note;
}

void storeNote(ArchiveWriter& writer, const Note& note)
{
    writer.writeByte(note.kind);
    writer.writeByte(note.channel);
    writer.writeInt16(note.instrument);
    for (const double value : note.values) {
        writer.writeDouble(value);
    }
}

bool loadNoteMatches(ArchiveReader& reader, const Note& expected)
{
    // Each comparison follows its read, so every field is read even after a mismatch, and the
    // reader stays on a record boundary for the next note.
    bool same = reader.readByte() == expected.kind;
    same = reader.readByte() == expected.channel && same;
    same = reader.readInt16() == expected.instrument && same;
    for (const double value : expected.values) {
        same = reader.readDouble() == value && same;
    }
    return same;
}

class ArchiveFileTest : public ::testing::Test
{
protected:
    TemporaryDirectory directory;
    std::string path = directory.file("archive.bin");
};

TEST_F(ArchiveFileTest, RoundTripsRecordsAcrossBufferBoundaries)
{
    constexpr int kNotes = 20000;
    File file = File::open(path, OpenMode::CreateReadWrite);
    // The archive begins at the file's current position, after three bytes that are not part of
    // it.
    file.write("HDR", 3);
    {
        ArchiveWriter writer(file);
        writer.writeCount(kNotes);
        for (int i = 0; i < kNotes; ++i) {
            storeNote(writer, noteNumber(i));
        }
        writer.writeString(std::string(5000, 'z'));
        writer.close();
    }
    const std::int64_t end = file.position();
    // This is 3 header bytes, a 2-byte count (20000 is at most 0xFFFE), 52 bytes per note, and
    // 0xFF plus a word before the 5000-byte string.
    EXPECT_EQ(end, 3 + 2 + kNotes * 52 + 3 + 5000);
    EXPECT_EQ(file.size(), end);

    file.seek(3, Whence::Begin);
    ArchiveReader reader(file);
    // bytesLeft counts from where the reader starts to the end of the file, which here is end - 3.
    EXPECT_EQ(reader.bytesLeft(), static_cast<std::uint64_t>(end - 3));
    // 20000 records of 52 bytes fit in what is left, so the count passes its room check.
    ASSERT_EQ(reader.readCount(52), static_cast<std::uint64_t>(kNotes));
    for (int i = 0; i < kNotes; ++i) {
        ASSERT_TRUE(loadNoteMatches(reader, noteNumber(i))) << "note " << i;
    }
    EXPECT_EQ(reader.bytesLeft(), 5003u);
    EXPECT_EQ(reader.readString(), std::string(5000, 'z'));
    EXPECT_EQ(reader.bytesLeft(), 0u);
    EXPECT_EQ(archiveCauseOf([&] { reader.readByte(); }), ArchiveCause::EndOfFile);
}

TEST_F(ArchiveFileTest, CloseGivesBackTheReadAhead)
{
    File file = File::open(path, OpenMode::CreateReadWrite);
    {
        ArchiveWriter writer(file);
        writer.writeInt32(1234);
        writer.writeString("tail follows");
        writer.close();
    }
    file.write("TRAILER", 7);
    // That is 4 bytes for the int and 13 for the string: one length byte and twelve characters.
    const std::int64_t archiveEnd = 4 + 13;

    file.seek(0, Whence::Begin);
    ArchiveReader reader(file);
    EXPECT_EQ(reader.readInt32(), 1234);
    EXPECT_EQ(reader.readString(), "tail follows");
    // The reader has already buffered the trailer, so the file's position is at its end.
    EXPECT_EQ(file.position(), archiveEnd + 7) << "the reader read ahead";
    reader.close();
    // close seeks back over what was read ahead but not used, so whoever reads next finds the
    // trailer.
    EXPECT_EQ(file.position(), archiveEnd);
    char trailer[7];
    ASSERT_EQ(file.read(trailer, sizeof trailer), sizeof trailer);
    EXPECT_EQ(std::string(trailer, sizeof trailer), "TRAILER");
    EXPECT_EQ(archiveCauseOf([&] { reader.readByte(); }), ArchiveCause::Generic);
}

TEST_F(ArchiveFileTest, DestroyingTheReaderAlsoGivesBackTheReadAhead)
{
    File file = File::open(path, OpenMode::CreateReadWrite);
    const std::string content(10000, 'c');
    file.write(content.data(), content.size());
    file.seek(0, Whence::Begin);
    {
        ArchiveReader reader(file);
        std::string block(4500, '\0');
        reader.readBytes(block.data(), block.size());
        reader.readByte();
    }
    // 4500 + 1 bytes were used; the destructor gives back the rest of the read-ahead, just as
    // close does.
    EXPECT_EQ(file.position(), 4501);
}

TEST_F(ArchiveFileTest, TruncatedFileEndsWithEndOfFile)
{
    File file = File::open(path, OpenMode::CreateReadWrite);
    {
        ArchiveWriter writer(file);
        writer.writeCount(3);
        writer.writeDouble(1.0);
        writer.writeDouble(2.0);
        writer.close();
    }
    file.seek(0, Whence::Begin);
    {
        ArchiveReader reader(file);
        // With 8 bytes per record, a count of 3 needs 24 bytes; only 16 follow, so the count is
        // refused before any double is read.
        EXPECT_EQ(archiveCauseOf([&] { reader.readCount(8); }), ArchiveCause::EndOfFile)
            << "three counted doubles cannot fit in sixteen bytes";
    }
    file.seek(0, Whence::Begin);
    ArchiveReader reader(file);
    // Without a record size the count is taken as it stands, and the shortfall only shows at the
    // third double.
    EXPECT_EQ(reader.readCount(), 3u);
    EXPECT_EQ(reader.readDouble(), 1.0);
    EXPECT_EQ(reader.readDouble(), 2.0);
    EXPECT_EQ(archiveCauseOf([&] { reader.readDouble(); }), ArchiveCause::EndOfFile);
}

TEST_F(ArchiveFileTest, LargeBlocksReadStraightFromTheFile)
{
    // The block spans the reader's buffer more than three times over. The i * 7 pattern makes the
    // bytes change along it, so a slice taken from the wrong place fails the comparison.
    std::string content(3 * ArchiveReader::kBufferSize + 123, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 7);
    }
    File file = File::open(path, OpenMode::CreateReadWrite);
    {
        ArchiveWriter writer(file);
        writer.writeByte(9);
        writer.writeBytes(content.data(), content.size());
        writer.writeByte(10);
        writer.close();
    }
    file.seek(0, Whence::Begin);
    ArchiveReader reader(file);
    EXPECT_EQ(reader.readByte(), 9);
    std::string block(content.size(), '\0');
    reader.readBytes(block.data(), block.size());
    EXPECT_EQ(block, content);
    // Only the trailing 10 is left, so the block used exactly its own bytes.
    EXPECT_EQ(reader.bytesLeft(), 1u);
    EXPECT_EQ(reader.readByte(), 10);
}

} // namespace
} // namespace morvane::framework
