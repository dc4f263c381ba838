/*
 * Checks the bytes that storeDocument writes and that loadDocument reads them back. Each test
 * either stores an LSystem through an ArchiveWriter into a string and compares the bytes, or loads
 * bytes through an ArchiveReader. The expected bytes give the layout: rule records, then set-type
 * records, then a version, the axiom, the iteration count and, from version 2 on, the auto-rescale
 * flag. Version-1 input and malformed input are covered too.
 */
#include "brevok_test_support.h"
#include "document_format.h"
#include "framework/archive_stream.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::brevok;
using test_support::bytes;

namespace {

// Stores one LSystem and closes the archive before handing back the string it wrote into.
std::string stored(const LSystem& lsystem)
{
    std::string out;
    framework::ArchiveWriter archive(out);
    storeDocument(archive, lsystem);
    archive.close();
    return out;
}

// The tail of a document without auto-rescale data: version 2, empty axiom,
// no generations, auto-rescale off.
const std::string EmptyTail = bytes("02 00  00  00 00 00 00  00 00 00 00");

} // namespace

TEST(DocumentFormat, EmptyDocumentIsFifteenBytes)
{
    // Zero rule and set-type counts (2 + 2 bytes) plus the tail (2 + 1 + 4 + 4 bytes) make 15.
    EXPECT_EQ(stored(LSystem()), bytes("00 00  00 00") + EmptyTail);
}

TEST(DocumentFormat, RuleRecordHoldsVersionSymbolAndReplacement)
{
    LSystem lsystem;
    lsystem.setReplacement("a", "n +s1 a");
    // Rule count 1, record version 1, then each string with a one-byte length in front: 01 before
    // "a", 07 before "n +s1 a", then a zero set-type count.
    EXPECT_EQ(stored(lsystem),
              bytes("01 00  01 00  01 61  07 6E 20 2B 73 31 20 61  00 00") + EmptyTail);
}

TEST(DocumentFormat, FieldsAndSetTypeTableAreStoredInOrder)
{
    LSystem lsystem;
    lsystem.axiom = "ab";
    lsystem.iterationCount = -2;
    lsystem.autoRescale = true;
    lsystem.setPitchClass("M", 3, 4);
    // Entry 15 of a 12-entry table grows it to 16 entries.
    lsystem.setPitchClass("M", 15, -1);
    // The table comes before its symbol: count 0x10 = 16, then little-endian int32 entries with
    // entry 3 = 4 and entry 15 = -1, then version 2 and "M"; -2 is FE FF FF FF.
    EXPECT_EQ(stored(lsystem), bytes("00 00"
                                     "01 00  10 00"
                                     "00000000 00000000 00000000 04000000"
                                     "00000000 00000000 00000000 00000000"
                                     "00000000 00000000 00000000 00000000"
                                     "00000000 00000000 00000000 FFFFFFFF"
                                     "02 00  01 4D"
                                     "02 00  02 61 62  FE FF FF FF  01 00 00 00"));
}

TEST(DocumentFormat, ReadsWhatItStores)
{
    LSystem lsystem;
    lsystem.axiom = "a b";
    lsystem.iterationCount = 5;
    lsystem.autoRescale = true;
    lsystem.setReplacement("a", "a b");
    lsystem.setReplacement("", "x");
    lsystem.setPitchClass("major", 4, 7);
    lsystem.setPitchClass("minor", 20, 3);
    const std::string data = stored(lsystem);

    LSystem loaded;
    framework::ArchiveReader archive(std::string_view{data});
    loadDocument(archive, loaded);
    // The document must take exactly its own bytes, since a file's score archive starts right
    // after them.
    EXPECT_EQ(archive.bytesLeft(), 0u);
    // Storing the loaded copy again gives the same bytes, which checks every field at once.
    EXPECT_EQ(stored(loaded), data);
    EXPECT_EQ(loaded.replacement(""), "x");
    EXPECT_EQ(loaded.findSetType("minor")->table.size(), 21u);
}

// A version-1 document has no auto-rescale field, so the score begins right
// after the iteration count, and a version-1 set-type record carries four
// more bytes after its name; written back, both are version 2.
TEST(DocumentFormat, VersionOneDocumentKeepsAutoRescaleAndSkipsSetTypeTrailer)
{
    const std::string document = bytes("00 00"
                                       "01 00  0C 00"
                                       "00000000 00000000 00000000 04000000"
                                       "00000000 00000000 00000000 00000000"
                                       "00000000 00000000 00000000 00000000"
                                       "01 00  05 6D 61 6A 6F 72  DE AD BE EF"
                                       "01 00  01 61  03 00 00 00");
    const std::string score = "score archive";
    const std::string file = document + score;

    LSystem loaded;
    loaded.autoRescale = true;
    framework::ArchiveReader archive(std::string_view{file});
    loadDocument(archive, loaded);
    // Only the document's bytes are taken; the 13 bytes of "score archive" are left for the score.
    EXPECT_EQ(archive.bytesLeft(), score.size());
    // A version-1 document has no flag, so the value set before loading stays.
    EXPECT_TRUE(loaded.autoRescale);
    EXPECT_EQ(loaded.axiom, "a");
    EXPECT_EQ(loaded.iterationCount, 3);
    ASSERT_EQ(loaded.setTypes.size(), 1u);
    EXPECT_EQ(loaded.setTypes[0].symbol, "major");
    EXPECT_EQ(loaded.pitchClassFraction("major", 0.25), 4 * OneTwelfth);

    loaded.autoRescale = false;
    // The DE AD BE EF trailer is dropped, both records become version 2, and a zero four-byte flag
    // is appended.
    EXPECT_EQ(stored(loaded), bytes("00 00"
                                    "01 00  0C 00"
                                    "00000000 00000000 00000000 04000000"
                                    "00000000 00000000 00000000 00000000"
                                    "00000000 00000000 00000000 00000000"
                                    "02 00  05 6D 61 6A 6F 72"
                                    "02 00  01 61  03 00 00 00  00 00 00 00"));
}

// Truncated or hostile documents fail as archive failures, before any count
// they claim is allocated.
TEST(DocumentFormat, MalformedDocumentsFailWithoutAllocatingWhatTheyClaim)
{
    const struct
    {
        const char* what;
        std::string data;
    } cases[] = {
        {"empty file", ""},
        {"four billion rules", bytes("FF FF FF FF FF FF")},
        {"sixty thousand rules", bytes("FE FF 01 00 00 00")},
        {"rule symbol cut short", bytes("01 00  01 00  05 61 62")},
        {"symbol of four gigabytes", bytes("01 00  01 00  FF FF FF FF FF FF 01")},
        {"set-type table of two billion entries", bytes("00 00  01 00  FF FF FF FF FF 7F")},
        {"set-type table cut short", bytes("00 00  01 00  0C 00  00 00 00 00")},
        {"version-1 set type without its trailer", bytes("00 00  01 00  00 00  01 00  00  01 00")},
        {"no iteration count", bytes("00 00  00 00  02 00  00  01")},
        {"version 2 without auto-rescale", bytes("00 00  00 00  02 00  00  00 00 00 00")},
    };
    // Per the case names, FF FF is followed by a four-byte count, so "FF FF FF FF FF FF" claims
    // 0xFFFFFFFF rules, while FE FF is a plain count of 65534.
    for (const auto& [what, data] : cases) {
        LSystem lsystem;
        framework::ArchiveReader archive(std::string_view{data});
        EXPECT_THROW(loadDocument(archive, lsystem), framework::ArchiveException) << what;
    }
}
