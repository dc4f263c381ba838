/*
 * Unit tests for CNote, a note line made of an opcode and a vector of numeric p-fields, and for
 * the text of a CFunction. They check how notes print (the opcode, then each p-field to nine
 * significant digits) and how note text is parsed back. Parsing is checked by two routes: the
 * general parse, which reads any token, and the plain parse, which accepts only short plain
 * decimals and leaves the note unchanged otherwise. Random lines compare both routes bit for bit
 * against strtod in the C locale. Further tests cover p-field storage across copies, moves and
 * resizing around the six-field size, opcode setting, the truncation in temperedPitch, and
 * independence from a comma-decimal process locale.
 */
#include "framework/number_text.h"
#include "model/function_record.h"
#include "model/note.h"
#include "tests/note_fields.h"
#include "tests/random_score_text.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <locale.h>
#include <string>
#include <vector>

using namespace morvane::palvero;
using morvane::palvero::test_support::fieldsOf;

TEST(Note, FreshNoteAndItsText)
{
    // A default note has opcode 'i' and six zero p-fields. Its text is the opcode, a blank, then
    // each p-field after a blank of its own, which is why two blanks follow "i".
    CNote note;
    EXPECT_EQ(note.opcode(), 'i');
    EXPECT_EQ(fieldsOf(note), std::vector<double>(6, 0.0));
    EXPECT_EQ(note.text(), "i  0 0 0 0 0 0");
    EXPECT_EQ(CNote(1, 0.5, 2, 8.25, 70, 0).text(), "i  1 0.5 2 8.25 70 0");
}

TEST(Note, TextUsesNineSignificantDigits)
{
    // Each value prints to nine significant digits: 1/3 gives 0.333333333 and 8 + 1/12 gives
    // 8.08333333. 1e9 switches to exponent form as 1e+09, and negative zero keeps its sign as -0.
    CNote note(1.0 / 3.0, 1e9, 1e-5, 8 + 1.0 / 12.0, -0.0, 123456789.0);
    EXPECT_EQ(note.text(), "i  0.333333333 1e+09 1e-05 8.08333333 -0 123456789");
}

TEST(Note, ParsingSplitsAtBlanksLineEndsAndTheLetterI)
{
    struct Case
    {
        const char* text;
        std::vector<double> fields;
    };
    // Blanks, tabs, CR, LF and the letter i all separate tokens, so "i1" yields 1. Every other
    // token is read for its leading number, so "f" alone reads as 0 and "-0.5x" as -0.5.
    const Case cases[] = {
        {"i 1 0 4 8.5 70 0 0.25", {1, 0, 4, 8.5, 70, 0, 0.25}},
        {"i1\t2\r\n3", {1, 2, 3}},
        {"f 1 0 4096 10 1", {0, 1, 0, 4096, 10, 1}},
        {"", {}},
        {"i", {}},
        {"  i  2e3 -0.5x 7", {2000, -0.5, 7}},
    };
    for (const Case& c : cases) {
        CNote note;
        // The opcode is set to 'q' first to show that setText replaces only the p-fields and never
        // touches the opcode, even for a line that starts with "f".
        note.setOpcode('q');
        note.setText(c.text);
        EXPECT_EQ(fieldsOf(note), c.fields) << c.text;
        EXPECT_EQ(note.opcode(), 'q');
    }
}

// Every token of a note line is read as strtod reads it in the C locale, to
// the bit, and as the general conversion reads it alone, whatever its form:
// the short decimals that are read in one go and everything else alike.
TEST(Note, ParsingReadsEveryTokenAsStrtodDoes)
{
    // A dedicated C locale, not the process locale, keeps the expected values independent of any
    // setlocale call made elsewhere.
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    ASSERT_NE(cLocale, locale_t{});
    const auto isSeparator = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 'i';
    };
    const auto bitsOf = [](double value) { return std::bit_cast<std::uint64_t>(value); };
    // A fixed seed produces the same lines on every run, so a failure can be repeated.
    test_support::RandomScoreText random(20261217);
    for (int i = 0; i < 100'000; ++i) {
        std::string line = "i";
        // Up to eleven fields, each after a random separator, plus an optional trailing separator.
        // This produces empty lines, a lone "i" and runs of separators.
        for (std::size_t fields = random.below(12); fields > 0; --fields)
            line += random.separator() + random.number();
        if (random.below(2))
            line += random.separator();
        CNote note;
        note.setText(line);

        std::vector<std::uint64_t> expected;
        std::vector<std::uint64_t> general;
        // The line is split with the same separator rule the note uses. at moves to max(end, at +
        // 1), so a separator is skipped one character at a time, a token by its full length, and
        // the loop always advances.
        for (std::size_t at = 0; at < line.size();) {
            std::size_t end = at;
            while (end < line.size() && !isSeparator(line[end]))
                ++end;
            if (end > at) {
                const std::string token = line.substr(at, end - at);
                expected.push_back(bitsOf(strtod_l(token.c_str(), nullptr, cLocale)));
                general.push_back(bitsOf(morvane::framework::parseLeadingDouble(token)));
            }
            at = std::max(end, at + 1);
        }
        std::vector<std::uint64_t> read;
        for (const double value : note.pFields())
            read.push_back(bitsOf(value));
        ASSERT_EQ(read, expected) << '"' << line << '"';
        ASSERT_EQ(read, general) << '"' << line << '"';

        CNote plain;
        // The plain parse may refuse a line. Only when it accepts one must its values match strtod
        // bit for bit.
        if (plain.setPlainText(line)) {
            std::vector<std::uint64_t> plainRead;
            for (const double value : plain.pFields())
                plainRead.push_back(bitsOf(value));
            ASSERT_EQ(plainRead, expected) << '"' << line << '"';
        }
    }
    freelocale(cLocale);
}

// The plain parse takes the notes of at most six plain decimals, as nearly
// all notes are, and leaves every other text, and the note, as it was.
TEST(Note, PlainParsingTakesOnlyNotesOfSixPlainDecimals)
{
    struct Case
    {
        const char* text;
        bool taken;
        std::vector<double> fields;
    };
    const Case cases[] = {
        {"i  1 0.5 2 8.25 70 -0.125", true, {1, 0.5, 2, 8.25, 70, -0.125}},
        {"i1\t2\r\n3", true, {1, 2, 3}},
        {"i", true, {}},
        {"i 1 0 4 8.5 70 0 0.25", false, {}},
        {"i 2e3", false, {}},
        {"i 0x10", false, {}},
        {"i -0.5x", false, {}},
        {"i inf", false, {}},
        {"i 12345678901234567890", false, {}},
    };
    for (const Case& c : cases) {
        // Starting from six nines shows that a refused line leaves every field as it was.
        CNote note(9, 9, 9, 9, 9, 9);
        EXPECT_EQ(note.setPlainText(c.text), c.taken) << c.text;
        EXPECT_EQ(fieldsOf(note), c.taken ? c.fields : std::vector<double>(6, 9.0)) << c.text;
    }
}

TEST(Note, NoteWithoutPFieldsReadsZerosAndPrintsTheOpcodeAlone)
{
    CNote note;
    note.setText("i");
    EXPECT_EQ(note.instrument(), 0.0);
    EXPECT_EQ(note.pan(), 0.0);
    EXPECT_EQ(note.text(), "i ");
}

TEST(Note, PFieldAccessGrowsOnWriteAndIgnoresNegativeIndexes)
{
    CNote note;
    // "1 2" gives two p-fields. setPan writes index 5, so the vector grows to six fields with
    // zeros in between.
    note.setText("1 2");
    note.setPan(0.5);
    EXPECT_EQ(fieldsOf(note), (std::vector<double>{1, 2, 0, 0, 0, 0.5}));
    // Reading past the end returns 0.0 without growing the note, while writing index 8 grows it to
    // nine fields.
    EXPECT_EQ(note.pField(6), 0.0);
    note.setPField(8, 9.0);
    EXPECT_EQ(note.pFieldCount(), 9u);
    note.setPField(-1, 5.0);
    EXPECT_EQ(note.pFieldCount(), 9u);
    EXPECT_EQ(note.pField(-1), 0.0);
}

// A note holds up to six p-fields in itself and more in a block of its own:
// copies, moves and changes of length across six keep every value.
TEST(Note, PFieldsSurviveCopiesMovesAndChangesOfLength)
{
    // Counts 0, 3 and 6 fit within six fields, while 7 and 20 go beyond, so each copy and move is
    // tried with both sizes on either side.
    for (const std::size_t count : {0, 3, 6, 7, 20}) {
        CNote note;
        note.resizePFields(count);
        for (std::size_t i = 0; i < count; ++i)
            note.setPField(static_cast<std::int64_t>(i), i + 0.5);
        const std::vector<double> expected = fieldsOf(note);
        ASSERT_EQ(expected.size(), count);

        CNote copy = note;
        CNote moved = std::move(copy);
        CNote assigned(1, 2, 3, 4, 5, 6);
        assigned = moved;
        EXPECT_EQ(fieldsOf(assigned), expected) << count;
        CNote moveAssigned;
        // Writing index 11 gives the target twelve fields before the move assignment replaces
        // them.
        moveAssigned.setPField(11, 1.0);
        moveAssigned = std::move(moved);
        EXPECT_EQ(fieldsOf(moveAssigned), expected) << count;
        EXPECT_EQ(fieldsOf(note), expected) << count;

        // Growing to 31 fields and back to count must keep the first values. Shrinking to 2 keeps
        // index 1 (1.5 when it existed), and index 2 then reads as 0.
        moveAssigned.setPField(30, 7.0);
        ASSERT_EQ(moveAssigned.pFieldCount(), 31u);
        EXPECT_EQ(moveAssigned.pField(30), 7.0);
        moveAssigned.resizePFields(count);
        EXPECT_EQ(fieldsOf(moveAssigned), expected) << count;
        moveAssigned.resizePFields(2);
        EXPECT_EQ(moveAssigned.pField(1), count > 1 ? 1.5 : 0.0) << count;
        EXPECT_EQ(moveAssigned.pField(2), 0.0) << count;
    }
}

TEST(Note, OpcodeTakesTheFirstCharacterAndIgnoresEmptyText)
{
    CNote note;
    note.setOpcode("f");
    EXPECT_EQ(note.text().substr(0, 3), "f  ");
    // An empty text has no first character, so the opcode stays "f".
    note.setOpcode("");
    EXPECT_EQ(note.opcodeText(), "f");
}

TEST(Note, TemperingTruncatesWithATolerance)
{
    struct Case
    {
        double pitch;
        double divisions;
        double tempered;
    };
    // The pitch times the divisions is truncated toward zero and divided back. For 8.04, 96.48
    // steps become 96, giving 8.0. For 9.999999, 119.999988 becomes 119, giving 119/12. For
    // 8.08333333, 96.99999996 is lifted to 97 by the tolerance. For -0.05, -0.6 truncates to 0.
    const Case cases[] = {
        {8.04, 12, 8.0},
        {8 + 1.0 / 12, 12, 8 + 1.0 / 12},
        {8.08333333, 12, 97.0 / 12}, // written with nine digits and read back
        {9.999999, 12, 119.0 / 12},
        {-0.05, 12, 0.0},
        {-0.0833333333, 12, -1.0 / 12},
        {8.3, 0, 8.3},      // no divisions: untempered
        {1e300, 12, 1e300}, // outside 32 bits: untempered
        {8.3, std::numeric_limits<double>::infinity(), 8.3},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(temperedPitch(c.pitch, c.divisions), c.tempered)
            << c.pitch << " in " << c.divisions;
}

TEST(Note, TemperedTextChangesOnlyThePitch)
{
    CNote note(1, 0, 1, 9.999999, 70, 0);
    // Only the pitch field is tempered: 9.999999 becomes 119/12, printed as 9.91666667. The plain
    // text that follows shows the stored value did not change.
    EXPECT_EQ(note.textTempered(12), "i  1 0 1 9.91666667 70 0");
    EXPECT_EQ(note.text(), "i  1 0 1 9.999999 70 0");
    CNote shortNote;
    // A three-field note has no pitch field, so its tempered and plain texts are equal.
    shortNote.setText("1 2 3");
    EXPECT_EQ(shortNote.textTempered(12), shortNote.text());
}

TEST(Note, TextIgnoresACommaDecimalLocale)
{
    // Under a locale whose decimal mark is a comma, parsing still reads "0.5" and printing still
    // writes a point.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no comma-decimal locale installed";
    CNote note;
    note.setText("i 1 0.5 2 8.25 70 0");
    EXPECT_EQ(note.pField(1), 0.5);
    EXPECT_EQ(note.text(), "i  1 0.5 2 8.25 70 0");
    // The C locale is restored so that later tests do not run under the comma locale.
    std::setlocale(LC_ALL, "C");
}

TEST(FunctionRecord, HasNoTextOfItsOwn)
{
    // Even with an opcode, a number, an argument text and a name, text() gives an empty string.
    CFunction function{"f", 1, "0 4096 10 1", "sine"};
    EXPECT_EQ(function.text(), "");
}
