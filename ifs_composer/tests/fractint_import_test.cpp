/*
 * Tests the reading of Fractint IFS text into IfsOperators and its use by ClassVesk::fileImport.
 * parseFractintSystem takes text and yields the six coefficients and the probability of each map
 * in the first system block. Text that holds no usable system raises RuntimeError, whose
 * ErrorNumber the tests compare. The model tests then check what an import replaces and what it
 * keeps. They also check that a failed import returns a numeric code, records one message through
 * the recorded UI and leaves the model as it was.
 */
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/fractint_import.h"
#include "ifs_composer/model/runtime_error.h"
#include "vesk_test_support.h"

#include <cstdint>
#include <filesystem>

namespace morvane::vesk {
namespace {

using test_support::RecordedUiTest;
using test_support::writeBytes;

// Two systems with CRLF line ends, ';' comments, a blank line and a tab-indented row, so one text
// serves both for the first system alone and, cut at "fern", for the second.
const char* const kFernFile = "; Fractint IFS file\r\n"
                              "binary { ; two maps\r\n"
                              "  .5 0 0 .5 0 0 .5\r\n"
                              "  .5 0 0 .5 .5 0 .5\r\n"
                              "}\r\n"
                              "\r\n"
                              "fern {\r\n"
                              "  ; a b c d e f p\r\n"
                              "  0     0    0   .16 0 0    .01\r\n"
                              "  .85   .04 -.04 .85 0 1.6  .85 ; main frond\r\n"
                              "\r\n"
                              "  .2  -.26   .23 .22 0 1.6  .07\r\n"
                              "\t-.15  .28  .26 .24 0 .44  .07\r\n"
                              "}\r\n";

// Each map's probability fills its whole row, so weight(column, row) must equal probabilities[row
// - 1] in every column; for {0.5, 0.5} all four cells are 0.5. The ASSERT stops the helper before
// the loops index past the vector when the counts differ.
void expectColumnsHold(const IfsOperators& operators, const std::vector<double>& probabilities)
{
    ASSERT_EQ(operators.mapCount(), static_cast<std::int32_t>(probabilities.size()));
    for (std::int32_t column = 1; column <= operators.mapCount(); ++column) {
        for (std::int32_t row = 1; row <= operators.mapCount(); ++row) {
            EXPECT_EQ(operators.weight(column, row), probabilities[row - 1]);
        }
    }
}

TEST(FractintImport, ReadsTheMapsAndProbabilitiesOfTheFirstSystemOnly)
{
    // Starting the text at the word "fern" makes the fern system the first one, so the binary
    // system is not seen.
    const std::string text = std::string(kFernFile).substr(std::string(kFernFile).find("fern"));
    const IfsOperators fern = parseFractintSystem(text);
    ASSERT_EQ(fern.mapCount(), 4);
    const double expected[4][6] = {{0, 0, 0, 0.16, 0, 0},
                                   {0.85, 0.04, -0.04, 0.85, 0, 1.6},
                                   {0.2, -0.26, 0.23, 0.22, 0, 1.6},
                                   {-0.15, 0.28, 0.26, 0.24, 0, 0.44}};
    for (std::int32_t map = 1; map <= 4; ++map) {
        for (std::int32_t coefficient = 1; coefficient <= 6; ++coefficient) {
            // coefficient takes the coefficient number first and the map second, hence
            // expected[map - 1][coefficient - 1].
            EXPECT_EQ(fern.coefficient(coefficient, map), expected[map - 1][coefficient - 1]);
        }
    }
    expectColumnsHold(fern, {0.01, 0.85, 0.07, 0.07});

    // The whole text yields only the binary system; coefficient 5 of map 2 is its e value .5.
    const IfsOperators first = parseFractintSystem(kFernFile);
    ASSERT_EQ(first.mapCount(), 2);
    EXPECT_EQ(first.coefficient(5, 2), 0.5);
    expectColumnsHold(first, {0.5, 0.5});
}

TEST(FractintImport, ItemsEndAtCommasAndShortOrWordyFieldsReadZero)
{
    // The numbers after "{" on its own line are not read, so map 1 is 1 to 6 with 0.25. The comma
    // ends map 1, and map 2 starts on the same line. "x9" reads 0 and the eighth field "extra" is
    // dropped. Map 3 has two fields, so its other coefficients and its probability read 0.
    const IfsOperators operators =
        parseFractintSystem("pair { 9 9 9 9 9 9 1\n 1 2 3 4 5 6 0.25, 7 8 x9 10 11 12 .75 extra\n"
                            " .5 .5\n}");
    ASSERT_EQ(operators.mapCount(), 3);
    EXPECT_EQ(operators.coefficient(6, 1), 6.0);
    EXPECT_EQ(operators.coefficient(1, 2), 7.0);
    EXPECT_EQ(operators.coefficient(3, 2), 0.0);
    EXPECT_EQ(operators.coefficient(4, 2), 10.0);
    EXPECT_EQ(operators.coefficient(2, 3), 0.5);
    EXPECT_EQ(operators.coefficient(3, 3), 0.0);
    expectColumnsHold(operators, {0.25, 0.75, 0.0});
}

TEST(FractintImport, FilesWithoutASystemOrWithoutMapsAreRefused)
{
    // A text with no "{" ends the search with InputPastEndOfFile. A "{" followed by no map line
    // (only comments, blanks or the end of text) gives SubscriptOutOfRange. A value beyond a
    // double gives Overflow.
    const struct
    {
        const char* text;
        ErrorNumber error;
    } cases[] = {
        {"", ErrorNumber::InputPastEndOfFile},
        {"fern\n 0 0 0 .16 0 0 .01\n}\n", ErrorNumber::InputPastEndOfFile},
        {"fern {\n}\n", ErrorNumber::SubscriptOutOfRange},
        {"fern {\n ; nothing yet\n\n}\n", ErrorNumber::SubscriptOutOfRange},
        {"fern {", ErrorNumber::SubscriptOutOfRange},
        {"fern {\n 1e999 0 0 0 0 0 1\n}", ErrorNumber::Overflow},
    };
    for (const auto& c : cases) {
        try {
            parseFractintSystem(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), c.error) << c.text;
        }
    }

    std::string huge = "many {\n";
    // The loop runs from 0 to the maximum inclusive, so it writes kMaximumMapCount + 1 map lines,
    // one more than allowed.
    for (int map = 0; map <= IfsOperators::kMaximumMapCount; ++map) {
        huge += "1 0 0 1 0 0 1\n";
    }
    try {
        parseFractintSystem(huge + "}\n");
        ADD_FAILURE() << "4097 maps were read";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.description(),
                  "The number of maps, 4097, is too large: at most 4096 maps are allowed.");
    }
}

// Takes m_directory and messages() from the recorded-UI fixture; nothing is added.
class ImportIntoModel : public RecordedUiTest
{
};

TEST_F(ImportIntoModel, ReplacesTheOperatorsAndKeepsFileNameSoundAndControl)
{
    ClassVesk vesk;
    vesk.setFilename("piece.vsk");
    vesk.sound().setStepCounts(8, 8);
    vesk.sound().setAmplitude(2, 2, 4.0);
    vesk.setIterationControl(5);
    vesk.setIterationDuration(2.0);
    const std::string path = m_directory.file("fern.ifs");
    writeBytes(path, kFernFile);

    // The import reads only the first system, binary, so two maps with every weight 0.5.
    EXPECT_EQ(vesk.fileImport(path), 0);
    EXPECT_EQ(vesk.hutchinsonCount(), 2);
    EXPECT_EQ(vesk.markov(2, 1), 0.5);
    EXPECT_EQ(vesk.filename(), "piece.vsk");
    EXPECT_EQ(vesk.sound().amplitude(2, 2), 4.0);
    EXPECT_EQ(vesk.iterationControl(), 5);
    // The iteration duration is not kept: it was set to 2.0 and reads 1/24 after the import.
    EXPECT_EQ(vesk.iterationDuration(), 1.0 / 24.0);

    // Each row holds N copies of one probability: normalising makes every
    // weight 1/N, so the maps are drawn uniformly.
    vesk.markovNormalize();
    EXPECT_EQ(vesk.markov(1, 1), 0.5);
    EXPECT_EQ(vesk.markov(1, 2), 0.5);
}

TEST_F(ImportIntoModel, AFailedImportReportsAndChangesNothing)
{
    ClassVesk vesk;
    vesk.setHutchinsonCount(3);
    vesk.setHutchinson(1, 3, 0.25);
    const std::string path = m_directory.file("empty.ifs");
    writeBytes(path, "empty {\n}\n");

    // Far larger than any IFS file: refused by its size, before it is read.
    const std::string huge = m_directory.file("huge.ifs");
    writeBytes(huge, "");
    std::filesystem::resize_file(huge, std::uint64_t{3} << 30);

    // Each failure returns its own code and appends one message; the codes 9, 53, 6, 62 and 75
    // match, in order, the five messages checked below.
    EXPECT_EQ(vesk.fileImport(path), 9);
    const std::string missing = m_directory.file("missing.ifs");
    EXPECT_EQ(vesk.fileImport(missing), 53);
    writeBytes(path, "fern {\n 0 0 0 .16 0 0 .01\n .85 1e999 0 0 0 0 .5\n}\n");
    EXPECT_EQ(vesk.fileImport(path), 6);
    writeBytes(path, "no system here\n");
    EXPECT_EQ(vesk.fileImport(path), 62);
    EXPECT_EQ(vesk.fileImport(huge), 75);
    EXPECT_EQ(
        messages(),
        (std::vector<std::string>{
            "Subscript out of range\n" + path + ": the first system holds no map.",
            "File not found\n" + missing + " was not found.",
            "Overflow\n" + path + ": \"1e999\" in map 2 is beyond the range of numbers.",
            "Input past end of file\n" + path + ": no line holds the \"{\" that begins a system.",
            "Path/File access error\n" + huge +
                " was not read: it is larger than 1 MiB, the most that a file of its kind "
                "holds."}));
    // After five failed imports the three maps and the coefficient set at the start remain.
    EXPECT_EQ(vesk.hutchinsonCount(), 3);
    EXPECT_EQ(vesk.hutchinson(1, 3), 0.25);
}

} // namespace
} // namespace morvane::vesk
