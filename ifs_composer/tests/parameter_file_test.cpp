/*
 * Tests the model's parameter file and the open and save commands that use it. The file is a list
 * of CRLF lines: the map count N, then six coefficients per map, then N by N weights row by row.
 * After those come the time steps, pitch steps, duration in seconds, iteration duration and
 * iteration control. parseParameterFile and the text writers are checked directly.
 * ClassVesk::fileOpen, fileSave and fileSaveAs turn failures into a numeric code and one recorded
 * message while keeping the model and its file name. Further tests cover older number and time
 * forms, bytes after the last value, the grid kept when the time step count stays, and the
 * framework save used for each file the model writes.
 */
#include "framework/tests/file_size_limit.h"
#include "framework/tests/saved_through_file_save.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/parameter_file.h"
#include "ifs_composer/model/runtime_error.h"
#include "vesk_test_support.h"

#include <filesystem>
#include <optional>

namespace morvane::vesk {
namespace {

using test_support::readBytes;
using test_support::RecordedUiTest;
using test_support::writeBytes;

// Ends every line with CRLF, the last one included; an empty list gives an empty string.
std::string crlfLines(std::initializer_list<std::string_view> lines)
{
    std::string text;
    for (const std::string_view line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

// A file of one map: N, six coefficients, one weight, T, P, duration,
// iteration duration and control.
std::string oneMapFile(std::string_view timeSteps = " 16", std::string_view control = " 0")
{
    return crlfLines({" 1", " 0.5", " 0", " 0", " 0.5", " 1", " 0", " 1", timeSteps, " 8", " 30",
                      "01:00:00", control});
}

class ParameterFileTest : public RecordedUiTest
{
};

TEST_F(ParameterFileTest, ANewModelSavesAsTwentyTwoLines)
{
    ClassVesk vesk;
    const std::string path = m_directory.file("new.vsk");
    EXPECT_EQ(vesk.fileSaveAs(path), 0);

    // A new model has two maps, so 12 coefficients and 4 weights give 16 zero lines; 1 + 16 + 5 =
    // 22 lines.
    std::string expected = " 2\r\n";
    for (int i = 0; i < 16; ++i) {
        expected += " 0\r\n";
    }
    expected += " 2048\r\n 512\r\n 240\r\n01:00:00\r\n 0\r\n";
    EXPECT_EQ(readBytes(path), expected);
    // Save as names both the model and its sound after the saved path.
    EXPECT_EQ(vesk.filename(), path);
    EXPECT_EQ(vesk.sound().filename(), path);
}

TEST_F(ParameterFileTest, SaveThenOpenGivesBackEveryValue)
{
    ClassVesk saved;
    saved.setHutchinsonCount(3);
    // Values that a short number format would lose: a third, tiny and huge exponents and a
    // negative zero, each scaled by the map number.
    const double coefficients[] = {0.1, -1.0 / 3.0, 1e-300, 123456.789, -0.0, 2.5e17};
    for (std::int32_t map = 1; map <= 3; ++map) {
        for (std::int32_t column = 1; column <= 6; ++column) {
            saved.setHutchinson(column, map, coefficients[column - 1] * map);
        }
        for (std::int32_t column = 1; column <= 3; ++column) {
            // Distinct non-terminating weights, e.g. column 1 of map 1 is 1/8 and column 3 of map
            // 3 is 1/24.
            saved.setMarkov(column, map, 1.0 / (column + 7 * map));
        }
    }
    saved.sound().setStepCounts(100, 50);
    saved.sound().setDurationSeconds(12.345678901234567);
    saved.setIterationDuration(0.123456789);
    saved.setIterationControl(-7);
    const std::string path = m_directory.file("round.trip.vsk");
    ASSERT_EQ(saved.fileSaveAs(path), 0);

    ClassVesk opened;
    ASSERT_EQ(opened.fileOpen(path), 0);
    ASSERT_EQ(opened.hutchinsonCount(), 3);
    for (std::int32_t map = 1; map <= 3; ++map) {
        for (std::int32_t column = 1; column <= 6; ++column) {
            EXPECT_EQ(opened.hutchinson(column, map), saved.hutchinson(column, map));
        }
        for (std::int32_t column = 1; column <= 3; ++column) {
            EXPECT_EQ(opened.markov(column, map), saved.markov(column, map));
        }
    }
    EXPECT_EQ(opened.sound().timeStepCount(), 100);
    EXPECT_EQ(opened.sound().pitchStepCount(), 50);
    EXPECT_EQ(opened.sound().durationSeconds(), 12.345678901234567);
    EXPECT_EQ(opened.iterationDuration(), 0.123456789);
    EXPECT_EQ(opened.iterationControl(), -7);
    EXPECT_EQ(opened.filename(), path);
    // The sound file name is derived from the model's: "round.trip.vsk" gives "round.wav", cut at
    // the first dot.
    EXPECT_EQ(opened.soundFilename(), m_directory.file("round.wav"));
    EXPECT_TRUE(messages().empty());
}

TEST_F(ParameterFileTest, WeightsAreWrittenRowByRow)
{
    // Only the operators are set, so the other fields keep their defaults and 2048 time steps
    // follow the weights.
    ParameterSet parameters{.operators = IfsOperators(2)};
    parameters.operators.weight(2, 1) = 0.25; // column 2, row 1
    parameters.operators.weight(1, 2) = 0.75;
    const std::string text = parameterFileText(parameters);
    // After N and the twelve coefficients: row 1 (columns 1, 2), then row 2.
    EXPECT_NE(text.find(" 0\r\n 0.25\r\n 0.75\r\n 0\r\n 2048\r\n"), std::string::npos) << text;
}

TEST_F(ParameterFileTest, OlderNumberAndTimeTextIsRead)
{
    // Text as the program wrote it before: no leading zero, blanks after
    // a number, exponents in capitals, a 12-hour time, lines ended by LF.
    const std::string text = " 1\n .5 \n-.25 \n 1E-05\n 0\n 0\n 0\n 1\n 2048 \n 512 \n 240 \n"
                             "1:00:00 PM\n 3 \n";
    const ParameterSet parameters = parseParameterFile(text);
    EXPECT_EQ(parameters.operators.coefficient(1, 1), 0.5);
    EXPECT_EQ(parameters.operators.coefficient(2, 1), -0.25);
    EXPECT_EQ(parameters.operators.coefficient(3, 1), 1e-05);
    EXPECT_EQ(parameters.operators.weight(1, 1), 1.0);
    // "1:00:00 PM" is hour 13, so 13/24 of a day.
    EXPECT_EQ(parameters.iterationDuration, 13.0 / 24.0);
    EXPECT_EQ(parameters.iterationControl, 3);

    // Times are read as fractions of a day. "12:00:00 AM" is 0, "0:45" is 45 minutes (45/1440 =
    // 0.03125) and a plain number such as " 2.5" is taken in days as it stands.
    const struct
    {
        const char* text;
        double days;
    } times[] = {{"01:00:00", 1.0 / 24.0},
                 {"1:00:00 AM", 1.0 / 24.0},
                 {"12:00:00 AM", 0.0},
                 {"12:30:00 pm", 0.5 + 1.0 / 48.0},
                 {"23:59:59", 86399.0 / 86400.0},
                 {"0:45", 0.03125},
                 {" 2.5", 2.5}};
    for (const auto& time : times) {
        const std::string file = crlfLines(
            {" 1", " 0", " 0", " 0", " 0", " 0", " 0", " 0", " 16", " 8", " 30", time.text, " 0"});
        EXPECT_EQ(parseParameterFile(file).iterationDuration, time.days) << time.text;
    }
}

TEST_F(ParameterFileTest, DurationsAreWrittenAsTimesOnlyWhenTheyReadBackExactly)
{
    // A value that is a whole second within one day is written as hh:mm:ss. Others are written as
    // numbers, with a leading blank when not negative: 1.5 days is past a day and 0.123456789 is
    // no whole second.
    EXPECT_EQ(durationText(1.0 / 24.0), "01:00:00");
    EXPECT_EQ(durationText(0.0), "00:00:00");
    EXPECT_EQ(durationText(86399.0 / 86400.0), "23:59:59");
    EXPECT_EQ(durationText(1.5), " 1.5");
    EXPECT_EQ(durationText(-0.25), "-0.25");
    EXPECT_EQ(durationText(0.123456789), " 0.123456789");
}

TEST_F(ParameterFileTest, BadFilesAreRefusedWithTheRuntimeError)
{
    const struct
    {
        std::string text;
        ErrorNumber error;
    } cases[] = {
        {crlfLines({" 1", " 0.5", " 0"}), ErrorNumber::InputPastEndOfFile},
        {"", ErrorNumber::InputPastEndOfFile},
        {oneMapFile().substr(0, oneMapFile().size() - 4), ErrorNumber::InputPastEndOfFile},
        {crlfLines({" 1", " zero"}), ErrorNumber::TypeMismatch},
        {crlfLines({" 1", ""}), ErrorNumber::TypeMismatch},
        {crlfLines({" 1", " 1e400"}), ErrorNumber::TypeMismatch},
        {crlfLines({" 1", " nan"}), ErrorNumber::TypeMismatch},
        {oneMapFile(" 16", "25:00:00"), ErrorNumber::TypeMismatch},
        {crlfLines({" 0"}), ErrorNumber::SubscriptOutOfRange},
        {crlfLines({"-3"}), ErrorNumber::SubscriptOutOfRange},
        {crlfLines({" 100000"}), ErrorNumber::SubscriptOutOfRange},
        {crlfLines({" 3000000000"}), ErrorNumber::Overflow},
        {oneMapFile(" 16", " 40000"), ErrorNumber::Overflow},
    };
    for (const auto& c : cases) {
        try {
            parseParameterFile(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), c.error) << c.text;
        }
    }
}

TEST_F(ParameterFileTest, AFailedOpenReportsAndLeavesTheModelAndItsNameAsTheyWere)
{
    ClassVesk vesk;
    vesk.setHutchinson(1, 1, 0.75);
    vesk.sound().setStepCounts(4, 4);
    vesk.sound().setAmplitude(1, 1, 3.0);
    const std::string current = m_directory.file("current.vsk");
    vesk.setFilename(current);
    const std::string bad = m_directory.file("bad.vsk");
    // Three gigabytes of zero bytes: refused at a first line longer than any
    // line of a parameter file.
    const std::string huge = m_directory.file("huge.vsk");
    writeBytes(huge, "");
    std::filesystem::resize_file(huge, std::uint64_t{3} << 30);

    const std::string folder = m_directory.file("folder.vsk");
    const std::string missing = m_directory.file("missing.vsk");
    const struct
    {
        std::string path;
        // Written to the path when given.
        std::string text;
        std::int32_t error;
        std::string message;
    } files[] = {
        {bad, oneMapFile().substr(0, 40), 62,
         "Input past end of file\n" + bad +
             ": the file ends before line 10 (the number of pitch steps)."},
        {bad, oneMapFile(" 0"), 9,
         "Subscript out of range\n" + bad +
             ": \"0\" in line 9 is below 1 (the number of time steps)."},
        {bad, oneMapFile(" 50000000"), 7,
         "Out of memory\n" + bad +
             ": 50000000 time steps by 8 pitch steps in lines 9 and 10 are more than the "
             "268435456 cells that a grid may hold."},
        {bad, oneMapFile(" abc"), 13,
         "Type mismatch\n" + bad +
             ": \"abc\" in line 9 is not a number (the number of time steps)."},
        {bad, crlfLines({" 1", " 0.5", " 0", " 1e999"}), 13,
         "Type mismatch\n" + bad +
             ": \"1e999\" in line 4 is not a number (coefficient c of map 1)."},
        {bad, oneMapFile(" 16", " 40000"), 6,
         "Overflow\n" + bad +
             ": \"40000\" in line 13 is not a whole number from -32768 to 32767 (the iteration "
             "control value)."},
        {bad, crlfLines({" 5000"}), 9,
         "The number of maps, 5000, is too large: at most 4096 maps are allowed.\n" + bad +
             ": line 1 (the number of maps)"},
        {"/dev/zero", "", 75,
         "Path/File access error\n/dev/zero was not read: a line of it is longer than 4096 "
         "bytes."},
        {huge, "", 75,
         "Path/File access error\n" + huge +
             " was not read: a line of it is longer than 4096 bytes."},
        {folder, "", 70, "Permission denied\nAccess to " + folder + " was denied."},
        {missing, "", 53, "File not found\n" + missing + " was not found."},
    };
    // A folder named like a parameter file makes the open fail with Permission denied (70).
    std::filesystem::create_directory(folder);
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        // Only cases with text write their file, so bad.vsk is rewritten each time and ends
        // holding " 5000".
        if (!file.text.empty())
            writeBytes(file.path, file.text);
        // Clearing the recorded calls lets messages() hold this case's message alone.
        m_ui.clearCalls();
        EXPECT_EQ(vesk.fileOpen(file.path), file.error);
        EXPECT_EQ(messages(), std::vector<std::string>{file.message});
        EXPECT_EQ(vesk.filename(), current);
        EXPECT_EQ(vesk.sound().filename(), current);
        EXPECT_EQ(vesk.hutchinsonCount(), 2);
        EXPECT_EQ(vesk.hutchinson(1, 1), 0.75);
        EXPECT_EQ(vesk.sound().timeStepCount(), 4);
        EXPECT_EQ(vesk.sound().amplitude(1, 1), 3.0);
    }

    // The Save that follows writes the model's own file, never one that failed.
    EXPECT_EQ(vesk.fileSave(), 0);
    EXPECT_TRUE(std::filesystem::exists(current));
    // bad.vsk still holds the last text written to it, so Save did not write there.
    EXPECT_EQ(readBytes(bad), crlfLines({" 5000"}));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A file is read no further than its last value: what follows it, here
// three gigabytes of zero bytes, is never read.
TEST_F(ParameterFileTest, AFileIsReadNoFurtherThanItsLastValue)
{
    const std::string path = m_directory.file("tail.vsk");
    writeBytes(path, oneMapFile(" 24"));
    // oneMapFile() has " 16", the same length as " 24", so the zeros start right after the CRLF of
    // the last line.
    std::filesystem::resize_file(path, oneMapFile().size() + (std::uint64_t{3} << 30));
    ClassVesk vesk;
    ASSERT_EQ(vesk.fileOpen(path), 0);
    EXPECT_EQ(vesk.sound().timeStepCount(), 24);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ParameterFileTest, AMissingFileIsNotTakenAsTheNameForTheNextSave)
{
    ClassVesk vesk;
    const std::string path = m_directory.file("later.vsk");
    // The failed open leaves the name empty, so the next Save returns 52 and creates no file.
    EXPECT_EQ(vesk.fileOpen(path), 53);
    EXPECT_EQ(vesk.filename(), "");

    EXPECT_EQ(vesk.fileSave(), 52);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "File not found\n" + path + " was not found.",
                              "Bad file name or number\nThe model has no file name yet: save it "
                              "under a name first."}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ParameterFileTest, TheGridKeepsItsCountsOnlyWhenTheTimeStepCountStays)
{
    ClassVesk vesk;
    vesk.sound().setStepCounts(16, 4);
    vesk.sound().setAmplitude(3, 2, 5.0);
    const std::string path = m_directory.file("steps.vsk");
    writeBytes(path, oneMapFile(" 16"));

    // The file's 16 time steps equal the grid's, so the amplitude at (3, 2) stays while the pitch
    // count changes from 4 to 8.
    ASSERT_EQ(vesk.fileOpen(path), 0);
    EXPECT_EQ(vesk.sound().pitchStepCount(), 8);
    EXPECT_EQ(vesk.sound().amplitude(3, 2), 5.0);

    writeBytes(path, oneMapFile(" 32"));
    // 32 time steps differ from 16, so the grid is emptied.
    ASSERT_EQ(vesk.fileOpen(path), 0);
    EXPECT_EQ(vesk.sound().amplitude(3, 2), 0.0);
}

TEST_F(ParameterFileTest, SaveFailuresAreReported)
{
    ClassVesk vesk;
    EXPECT_EQ(vesk.fileSave(), 52);
    const std::string nowhere = m_directory.file("no/such/dir/x.vsk");
    // The message names the first folder that is missing, "no", not the full path.
    EXPECT_EQ(vesk.fileSaveAs(nowhere), 76);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Bad file name or number\nThe model has no file name yet: save it "
                              "under a name first.",
                              "Path not found\n" + m_directory.file("no") + " was not found."}));
}

// Save as fails wherever the file cannot be made or written: a folder that
// does not exist, a folder in the file's place, a device that takes nothing,
// the file-size limit. The model and its sound keep the name they had, so
// that Save writes the file last saved.
TEST_F(ParameterFileTest, AFailedSaveAsKeepsTheNameAndSaveGoesOnToTheOldFile)
{
    const std::string mine = m_directory.file("mine.vsk");
    const std::string folder = m_directory.file("folder.vsk");
    std::filesystem::create_directory(folder);
    const struct
    {
        std::string target;
        // When set, a FileSizeLimit with this value is held only while fileSaveAs runs; a limit of
        // 0 makes the write fail with 61.
        std::optional<rlim_t> sizeLimit;
        std::int32_t error;
    } cases[] = {
        {m_directory.file("no such folder/new.vsk"), std::nullopt, 76},
        {folder, std::nullopt, 70},
        {"/dev/full", std::nullopt, 61},
        {m_directory.file("new.vsk"), 0, 61},
    };
    for (const auto& [target, sizeLimit, error] : cases) {
        SCOPED_TRACE(target);
        ClassVesk vesk;
        // Each case starts from a model saved under mine and then changes its time steps, so the
        // reopen shows 24 only if Save wrote mine.
        ASSERT_EQ(vesk.fileSaveAs(mine), 0);
        vesk.sound().setStepCounts(24, 8);
        {
            std::optional<framework::test_support::FileSizeLimit> fullDisk;
            if (sizeLimit) {
                fullDisk.emplace(*sizeLimit);
            }
            EXPECT_EQ(vesk.fileSaveAs(target), error);
        }
        EXPECT_EQ(vesk.filename(), mine);
        EXPECT_EQ(vesk.sound().filename(), mine);
        // No part of a failed save is left at new.vsk.
        EXPECT_FALSE(std::filesystem::exists(m_directory.file("new.vsk")));

        ASSERT_EQ(vesk.fileSave(), 0);
        ClassVesk reopened;
        ASSERT_EQ(reopened.fileOpen(mine), 0);
        EXPECT_EQ(reopened.sound().timeStepCount(), 24);
    }
    // One message for each failed Save as.
    EXPECT_EQ(messages().size(), std::size(cases));
}

// A model that was never saved stays without a name, so that Save asks for one.
TEST_F(ParameterFileTest, AFailedSaveAsLeavesAModelWithoutANameWithoutOne)
{
    ClassVesk vesk;
    EXPECT_EQ(vesk.fileSaveAs("/dev/full"), 61);
    EXPECT_EQ(vesk.filename(), "");
    EXPECT_EQ(vesk.sound().filename(), "");
    EXPECT_EQ(vesk.fileSave(), 52);
}

TEST_F(ParameterFileTest, EveryWholeFileOfTheModelGoesThroughTheFrameworksSave)
{
    ClassVesk vesk;
    vesk.sound().setStepCounts(2, 2);
    vesk.sound().setDurationSeconds(0.2);
    const std::string base = m_directory.file("fern");
    vesk.setFilename(base + ".vsk");
    // Each file is removed first and then written by the action the framework helper is given: the
    // parameter file by fileSave and the three sound files by soundfileRender.
    for (const std::string extension : {".vsk", ".ads", ".orc", ".sco"}) {
        SCOPED_TRACE(extension);
        std::filesystem::remove(base + extension);
        framework::test_support::expectSavedThroughFileSave(base + extension, [&] {
            if (extension == ".vsk")
                vesk.fileSave();
            else
                vesk.sound().soundfileRender();
        });
    }
}

} // namespace
} // namespace morvane::vesk
