/*
 * Pins ClassSound, a grid of float amplitudes indexed from 1 by time step and pitch step, and its
 * render to Csound. The render tests work in a scratch directory through recorded UI services.
 * They read back the analysis data, orchestra and score named after the model's file, inspect the
 * Csound start and the other recorded calls, and check the messages shown. Refused renders are
 * checked to write or change no input file and to start nothing.
 */
#include "framework/process_start.h"
#include "framework/render_lock.h"
#include "framework/tests/untouched_files.h"
#include "ifs_composer/model/class_sound.h"
#include "ifs_composer/model/runtime_error.h"
#include "vesk_test_support.h"

#include <algorithm>
#include <filesystem>

namespace morvane::vesk {
namespace {

using framework::UiCallKind;
using test_support::readBytes;
using test_support::RecordedUiTest;
using test_support::wordBytes;

TEST(ClassSound, StartsWithTheDefaultsAndAnEmptyGrid)
{
    const ClassSound sound;
    EXPECT_EQ(sound.durationSeconds(), 240.0);
    EXPECT_EQ(sound.timeStepCount(), 2048);
    EXPECT_EQ(sound.pitchStepCount(), 512);
    EXPECT_EQ(sound.cells().size(), 2048u * 512u);
    EXPECT_EQ(std::count(sound.cells().begin(), sound.cells().end(), 0.0f), 2048 * 512);
    EXPECT_EQ(sound.filename(), "");
}

TEST(ClassSound, ANewTimeStepCountEmptiesTheGridANewPitchStepCountKeepsTheRest)
{
    ClassSound sound;
    sound.setAmplitude(1, 1, 1.0);
    sound.setAmplitude(2048, 256, 2.0);
    sound.setAmplitude(7, 257, 3.0);

    // Setting the count the grid already has keeps the cells, unlike any other new time step
    // count.
    sound.setTimeStepCount(2048);
    EXPECT_EQ(sound.amplitude(1, 1), 1.0) << "the same count changes nothing";

    // Shrinking the pitch steps drops the cells above the new count; growing again later brings
    // those cells back as 0, not with their old values.
    sound.setPitchStepCount(256);
    EXPECT_EQ(sound.amplitude(1, 1), 1.0);
    EXPECT_EQ(sound.amplitude(2048, 256), 2.0);
    EXPECT_EQ(sound.amplitude(7, 257), 0.0);
    sound.setPitchStepCount(300);
    EXPECT_EQ(sound.amplitude(2048, 256), 2.0);
    EXPECT_EQ(sound.amplitude(7, 257), 0.0);

    // A different time step count clears every cell, whatever the pitch step count is.
    sound.setTimeStepCount(100);
    EXPECT_EQ(sound.timeStepCount(), 100);
    EXPECT_EQ(sound.pitchStepCount(), 300);
    EXPECT_EQ(std::count(sound.cells().begin(), sound.cells().end(), 0.0f), 100 * 300);
}

TEST(ClassSound, StepCountsThatCannotBeHeldLeaveTheGridAsItIs)
{
    ClassSound sound;
    sound.setStepCounts(4, 3);
    sound.setAmplitude(2, 2, 5.0);
    const struct
    {
        std::int32_t timeSteps;
        std::int32_t pitchSteps;
        ErrorNumber error;
    } cases[] = {
        {0, 3, ErrorNumber::SubscriptOutOfRange},
        {4, -1, ErrorNumber::SubscriptOutOfRange},
        {100000, 100000, ErrorNumber::OutOfMemory},
        {2147483647, 2147483647, ErrorNumber::OutOfMemory},
    };
    // Counts below 1 give a subscript error, and sizes too large to hold, up to both counts at
    // 2147483647, give an out-of-memory error. In every case the counts and cells stay as they
    // were.
    for (const auto& c : cases) {
        try {
            sound.setStepCounts(c.timeSteps, c.pitchSteps);
            ADD_FAILURE() << c.timeSteps << " by " << c.pitchSteps << " was taken";
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), c.error);
        }
        EXPECT_EQ(sound.timeStepCount(), 4);
        EXPECT_EQ(sound.pitchStepCount(), 3);
        EXPECT_EQ(sound.amplitude(2, 2), 5.0);
    }
}

TEST(ClassSound, CellsOutsideTheGridReadZeroAndIgnoreWrites)
{
    ClassSound sound;
    sound.setStepCounts(3, 2);
    // Subscripts start at 1, so time 4 and time 0 on a 3-step grid, and pitch 3 on a 2-step grid,
    // lie outside; these writes change nothing.
    sound.setAmplitude(4, 1, 5.0);
    sound.setAmplitude(0, 1, 5.0);
    sound.setAmplitude(1, 3, 5.0);
    EXPECT_EQ(std::count(sound.cells().begin(), sound.cells().end(), 0.0f), 6);
    EXPECT_EQ(sound.amplitude(0, 1), 0.0);
    EXPECT_EQ(sound.amplitude(4, 1), 0.0);

    // Cells hold floats, so 0.1 reads back as the float nearest 0.1. A value of 1e39, beyond the
    // float range, throws instead of being stored.
    sound.setAmplitude(3, 2, 0.1);
    EXPECT_EQ(sound.amplitude(3, 2), static_cast<double>(0.1f)) << "stored as a float";
    EXPECT_THROW(sound.setAmplitude(3, 2, 1e39), RuntimeError);
    sound.clear();
    EXPECT_EQ(sound.amplitude(3, 2), 0.0);
}

TEST(ClassSound, NormalisingMakesTheLoudestTimeStepSumTo32767)
{
    ClassSound sound;
    sound.setStepCounts(3, 2);
    // With every time step summing to 0 there is nothing to scale by, and the cells stay 0.
    sound.amplitudeNormalize();
    EXPECT_EQ(sound.amplitude(1, 1), 0.0) << "an empty grid stays empty";

    sound.setAmplitude(1, 1, 1.0);
    sound.setAmplitude(1, 2, 3.0);
    sound.setAmplitude(2, 2, 8.0);
    sound.setAmplitude(3, 1, 2.0);
    sound.amplitudeNormalize();
    // Time step 2 sums to 8, the most.
    EXPECT_FLOAT_EQ(sound.amplitude(2, 2), 32767.0f);
    // Every cell is scaled by 32767 / 8: step 1's 1 and 3 become 4095.875 and 12287.625, and step
    // 3's 2 becomes 8191.75.
    EXPECT_FLOAT_EQ(sound.amplitude(1, 1), 32767.0f / 8.0f);
    EXPECT_FLOAT_EQ(sound.amplitude(1, 2), 3.0f * 32767.0f / 8.0f);
    EXPECT_FLOAT_EQ(sound.amplitude(3, 1), 32767.0f / 4.0f);

    // A second pass finds the largest sum already at 32767, scales by 1 and leaves the values as
    // they are.
    sound.amplitudeNormalize();
    EXPECT_FLOAT_EQ(sound.amplitude(2, 2), 32767.0f);
    EXPECT_FLOAT_EQ(sound.amplitude(3, 1), 32767.0f / 4.0f);
}

class SoundRender : public RecordedUiTest
{
protected:
    // The model file lies in the scratch directory, so the render's fern.ads, fern.orc, fern.sco
    // and fern.wav land beside it.
    void SetUp() override { m_sound.setFilename(m_directory.file("fern.vsk")); }

    std::string file(const char* name) const { return m_directory.file(name); }

    ClassSound m_sound;
};

TEST_F(SoundRender, AnEmptyGridWritesSilenceAndStartsCsound)
{
    m_sound.setStepCounts(2, 1);
    m_sound.setDurationSeconds(0.2);

    // All cells are 0, so normalising has nothing to scale; the single partial at 20 Hz still gets
    // both tracks, with amplitude 0 at 5 and 10 ms.
    EXPECT_EQ(m_sound.soundfileRender(), framework::RecordingUiServices::kDefaultStartResult);

    EXPECT_EQ(readBytes(file("fern.ads")),
              wordBytes({-1, 5, 0, 10, 0, 32767, -2, 5, 20, 10, 20, 32767}));
    EXPECT_EQ(readBytes(file("fern.sco")), "i 1. 0.  0.2 8.0 80.0\n");
    const std::string orchestra = readBytes(file("fern.orc"));
    EXPECT_NE(orchestra.find("   icolumns =  2\n"), std::string::npos);
    // icolumns carries the 2 time steps, and the orchestra names the analysis file by its full
    // path.
    EXPECT_NE(orchestra.find(", \"" + file("fern.ads") + "\"\n"), std::string::npos);

    const auto starts = m_ui.callsOf(UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].argv, (std::vector<std::string>{"CSound", "-WHRo", file("fern.wav"),
                                                        file("fern.orc"), file("fern.sco")}));
    EXPECT_TRUE(starts[0].fixedLoudness) << "no loudness for the user to lower";
    const auto calls = m_ui.calls();
    ASSERT_GE(calls.size(), 3u);
    // The wait cursor brackets the whole render: the first recorded call begins it and the last
    // one ends it.
    EXPECT_EQ(calls.front().kind, UiCallKind::BeginWaitCursor);
    EXPECT_EQ(calls.back().kind, UiCallKind::EndWaitCursor);
    EXPECT_TRUE(messages().empty());
}

TEST_F(SoundRender, TheGridIsNormalisedAndWeightedByFrequency)
{
    // Partials at 20, 200 and 2000 Hz; both time steps hold one count at
    // 2000 Hz, which normalises to 32767 and sounds as 10000.
    m_sound.setStepCounts(2, 3);
    m_sound.setDurationSeconds(0.2);
    m_sound.setAmplitude(1, 3, 1.0);
    m_sound.setAmplitude(2, 3, 1.0);
    // The 10000 is 32767 times the weight 20000000 / (2000 · 32767). The silent 20 and 200 Hz
    // partials are still written with both tracks.
    ASSERT_GT(m_sound.soundfileRender(), 32);

    EXPECT_EQ(readBytes(file("fern.ads")),
              wordBytes({-1, 5, 0,     10, 0,     32767, -2, 5, 20,   10, 20,   32767, //
                         -1, 5, 0,     10, 0,     32767, -2, 5, 200,  10, 200,  32767, //
                         -1, 5, 10000, 10, 10000, 32767, -2, 5, 2000, 10, 2000, 32767}));
    EXPECT_EQ(m_sound.amplitude(1, 3), 32767.0) << "the grid keeps its normalised values";
}

TEST_F(SoundRender, TheOnlyCountAtTheTopPitchSoundsAtTwentyMillionOverItsFrequency)
{
    // 50 pitch steps, the most that Csound plays: the top one at 17419 Hz.
    m_sound.setStepCounts(2, 50);
    m_sound.setDurationSeconds(0.2);
    // The count of 3 normalises to 32767, and the weight at 17419 Hz makes it 20000000 / 17419 ≈
    // 1148.2, which rounds to 1148. That is far under 65532, so nothing is lowered.
    m_sound.setAmplitude(1, 50, 3.0);
    ASSERT_GT(m_sound.soundfileRender(), 32);

    const std::string bytes = readBytes(file("fern.ads"));
    // A partial with two time steps takes 12 words, or 24 bytes: two markers, two end words and
    // two time and value pairs per track.
    ASSERT_EQ(bytes.size(), 50u * (8u * 2u + 8u));
    EXPECT_EQ(bytes.substr(bytes.size() - 24),
              wordBytes({-1, 5, 1148, 10, 0, 32767, -2, 5, 17419, 10, 17419, 32767}));
    // The first partial, at 20 Hz, carries no count and stays silent.
    EXPECT_EQ(bytes.substr(0, 24), wordBytes({-1, 5, 0, 10, 0, 32767, -2, 5, 20, 10, 20, 32767}));
}

TEST_F(SoundRender, ALoudLowPartialIsLoweredIntoAWordKeepingItsShape)
{
    // Two counts normalise to 32767 and 16383.5, which sound at 20 Hz as
    // about a million and half a million: far more than a word holds. The
    // whole render is lowered instead of the loudest amplitudes clipped.
    m_sound.setStepCounts(3, 1);
    m_sound.setDurationSeconds(0.2);
    m_sound.setAmplitude(1, 1, 2.0);
    m_sound.setAmplitude(2, 1, 1.0);

    EXPECT_GT(m_sound.soundfileRender(), 32);

    EXPECT_TRUE(messages().empty());
    // The louder count becomes 32767 and the other keeps half of it, 16383.5, which rounds half to
    // even to 16384, at times 5, 10 and 15 ms. No warning is shown for the lowering.
    EXPECT_EQ(readBytes(file("fern.ads")),
              wordBytes({-1, 5, 32767, 10, 16384, 15, 0, 32767, -2, 5, 20, 10, 20, 15, 20, 32767}));
    EXPECT_EQ(m_sound.amplitude(1, 1), 32767.0) << "the grid keeps its normalised values";
    EXPECT_EQ(m_ui.callsOf(UiCallKind::StartCsound).size(), 1u);
}

TEST_F(SoundRender, TooManyTimeStepsAreRefusedWithTheLimitBeforeAnythingIsWritten)
{
    m_sound.setStepCounts(6554, 1);

    // The time step count is checked first, so nothing is written and Csound is not started. The
    // message gives 6553 as the limit, because 6554 · 5 ms passes 32767.
    EXPECT_EQ(m_sound.soundfileRender(), 0);

    EXPECT_EQ(messages(), std::vector<std::string>{"The number of time steps, 6554, is too large "
                                                   "to render: at most 6553 fit the analysis "
                                                   "data."});
    for (const char* written : {"fern.ads", "fern.orc", "fern.sco"})
        EXPECT_FALSE(std::filesystem::exists(file(written))) << written;
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    // The wait cursor still ends once after the refusal.
    EXPECT_EQ(m_ui.callsOf(UiCallKind::EndWaitCursor).size(), 1u);
}

TEST_F(SoundRender, MusicParametersCsoundCannotPlayAreRefusedBeforeAnythingChanges)
{
    // The slow-play limits fit the orchestra's isteps reaching 1, one 1/1024 ms step per control
    // period. 2048 steps of 5 ms are 10.24 s, and 10.24 · 1024000 / 44100 ≈ 237.77 s. At 240 s
    // this needs 240 · 44100 / 1024000 / 0.005 ≈ 2067.2, so 2068 steps. With 6553 steps the limit
    // is 32.765 · 1024000 / 44100 ≈ 760.8 s.
    const struct
    {
        std::int32_t timeSteps;
        std::int32_t pitchSteps;
        double seconds;
        const char* message;
    } cases[] = {
        {2048, 512, 240.0,
         "Csound's additive synthesis reads at most 50 partials, and this model has 512 pitch "
         "steps. Set the pitch steps to 50 or fewer."},
        {1, 50, 240.0,
         "Csound's additive synthesis needs at least 2 time steps to play, and this model has 1. "
         "Set the time steps to 2 or more."},
        {2048, 50, 240.0,
         "At 240 seconds the 2048 time steps play too slowly for Csound's additive synthesis to "
         "move: use at most 237.77 seconds, or at least 2068 time steps."},
        // No number of time steps that fits the data plays this long.
        {6553, 1, 1000.0,
         "At 1000 seconds the 6553 time steps play too slowly for Csound's additive synthesis to "
         "move: use at most 760.8 seconds."},
        {2, 1, 0.0,
         "At 0 seconds the piece is too short for Csound to write any sound: use at least "
         "0.000035 seconds."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Calls are cleared in each round, so the StartCsound check sees only the current case.
        m_ui.clearCalls();
        m_sound.setStepCounts(c.timeSteps, c.pitchSteps);
        m_sound.setDurationSeconds(c.seconds);
        // A nonzero cell shows that the refusal came before normalising, which would have turned
        // the 3 into 32767.
        m_sound.setAmplitude(1, 1, 3.0);

        EXPECT_EQ(m_sound.soundfileRender(), 0);

        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(m_sound.amplitude(1, 1), 3.0) << "the grid is not normalised";
        for (const char* written : {"fern.ads", "fern.orc", "fern.sco"})
            EXPECT_FALSE(std::filesystem::exists(file(written))) << written;
        EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    }
}

TEST_F(SoundRender, FailuresAreReportedAndGiveZero)
{
    m_sound.setStepCounts(2, 2);
    m_sound.setDurationSeconds(0.2);

    // The queued result makes the start fail, after the three input files have already been
    // written.
    m_ui.queueStartCsoundResult(framework::StartFileNotFound);
    EXPECT_EQ(m_sound.soundfileRender(), 0);
    EXPECT_TRUE(std::filesystem::exists(file("fern.sco"))) << "the files stay";

    // A model file in a directory that does not exist fails while writing, so Csound is never
    // started, and the message names that directory.
    m_sound.setFilename(m_directory.file("missing/fern.vsk"));
    EXPECT_EQ(m_sound.soundfileRender(), 0);

    // An unsaved model has no name from which to derive the sound files.
    m_sound.setFilename("");
    EXPECT_EQ(m_sound.soundfileRender(), 0);

    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[0].starts_with("Csound could not be started")) << shown[0];
    EXPECT_EQ(std::vector<std::string>(shown.begin() + 1, shown.end()),
              (std::vector<std::string>{
                  "Path not found\n" + m_directory.file("missing") + " was not found.",
                  "Bad file name or number\nThe sound files are named after the model's file, and "
                  "the model has not been saved yet."}));
    // Only the first of the three renders reached the Csound start.
    EXPECT_EQ(m_ui.callsOf(UiCallKind::StartCsound).size(), 1u);
}

// A render that a running render of the same sound file refuses leaves
// that render's files as they are: Csound reads them as it goes.
TEST_F(SoundRender, ARefusedRenderIsToldOnceGivesZeroAndWritesNothing)
{
    m_sound.setStepCounts(2, 2);
    m_sound.setDurationSeconds(0.2);
    m_sound.setAmplitude(1, 1, 1.0);
    // A first render writes the three inputs and their states are recorded; a lock then taken on
    // fern.wav stands for that render still running.
    ASSERT_GT(m_sound.soundfileRender(), 32);
    const std::vector<std::string> inputs = {file("fern.ads"), file("fern.orc"), file("fern.sco")};
    const auto before = framework::test_support::agedFileStates(inputs);
    const framework::RenderLock runningRender = framework::RenderLock::take(file("fern.wav"));
    ASSERT_FALSE(runningRender.busy());
    m_ui.clearCalls();

    // A different grid and duration would change every input file if anything were written.
    m_sound.setStepCounts(3, 2);
    m_sound.setAmplitude(1, 2, 1.0);
    m_sound.setDurationSeconds(0.3);
    EXPECT_EQ(m_sound.soundfileRender(), 0);

    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("still being written"), std::string::npos) << shown[0];
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    // The states still match the recorded ones, so none of the three inputs was rewritten.
    EXPECT_EQ(framework::test_support::fileStates(inputs), before);
}

TEST_F(SoundRender, PlayOpensTheSoundFileWithTheDesktopsProgram)
{
    // Play returns what the shell start returned, and asks for the open verb on fern.wav.
    EXPECT_EQ(m_sound.soundfilePlay(), framework::RecordingUiServices::kDefaultStartResult);
    const auto opened = m_ui.callsOf(UiCallKind::ShellExecute);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].verb, "open");
    EXPECT_EQ(opened[0].file, file("fern.wav"));
    EXPECT_EQ(opened[0].caption, "Vesk");

    // The services name a file that no program opened; Vesk adds nothing.
    m_ui.queueShellResult(framework::StartFileNotFound);
    // A failing shell start gives 0 and adds no message; a missing model name gives the one
    // message checked below.
    EXPECT_EQ(m_sound.soundfilePlay(), 0);
    m_sound.setFilename("");
    EXPECT_EQ(m_sound.soundfilePlay(), 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Bad file name or number\nThe sound file is named after the model's "
                              "file, and the model has not been saved and rendered yet."}));
}

} // namespace
} // namespace morvane::vesk
