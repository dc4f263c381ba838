/*
 * Tests the additive-synthesis output: how a base name is cut from a path, the orchestra and score
 * texts, and writing the .ads data, .orc and .sco files side by side. It also checks which failure
 * is reported when each of those files cannot be made, and how Csound is started on them. Tests
 * that write files run inside a WorkingDirectory, so relative names land in a fresh temporary
 * directory. The render tests either record UI calls or point MORVANE_CSOUND at a shell script,
 * and then check the argument list Csound is given.
 */
#include "additive_synthesis.h"
#include "adsyn_texts.h"
#include "framework/tests/saved_through_file_save.h"
#include "framework/tests/scoped_environment.h"
#include "framework/ui_services.h"
#include "glimvarn_test_support.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

using namespace morvane;
using namespace morvane::glimvarn;
using framework::test_support::ScopedEnvironment;
using test_support::Canvas;
using test_support::readFile;
using test_support::rgb;
using test_support::startRenderOf;
using test_support::WorkingDirectory;
namespace fs = std::filesystem;

namespace {

// The orchestra for an image 320 columns wide, written out line by line:
// it steps through the data in whole steps that keep up with the place of
// the stretched data.
constexpr const char* SongOrchestra =
    "sr = 44100\n"
    "kr = 44100\n"
    "ksmps = 1\n"
    "nchnls = 1\n"
    "\n"
    "; adsyn phase vocoder for time stretching\n"
    "; of hetro files derived from screen shots.\n"
    "; p1 = Instrument.\n"
    "; p2 = Starting time in seconds.\n"
    "; p3 = Duration in seconds.\n"
    "; p4 = Pitch in linear octaves.\n"
    "; p5 = Loudness in decibels.\n"
    "\n"
    "instr 1\n"
    "\tprint p2, p3, p4, p5\n"
    "\t; INITIALIZATION\n"
    "\t; Assume that the picture has a root pitch of middle C.\n"
    "\tifrequencyfactor = octcps(p4) / octcps(8)\n"
    "\t; Assume that the picture has an amplitude of 80 decibels.\n"
    "\tiamplitudefactor = ampdb(p5) / ampdb(80)\n"
    "\t; Derive the speed multiplier from the duration.\n"
    "\ticolumns = 320\n"
    "\timspercolumn = 10\n"
    "\tispeedfactor = ((icolumns * imspercolumn) / 1000) / p3\n"
    "\tprint iamplitudefactor\n"
    "\tprint ifrequencyfactor\n"
    "\tprint ispeedfactor\n"
    "\t; Move through the data in whole steps of 1/1024 ms that add up\n"
    "\t; to where the speed factor takes it at each control period.\n"
    "\tisteps = ispeedfactor * 1024000 / kr\n"
    "\tkperiod init 0\n"
    "\tkstep = int((kperiod + 1) * isteps) - int(kperiod * isteps)\n"
    "\tkperiod = kperiod + 1\n"
    "\tkspeed = (kstep + 0.5) * kr / 1024000\n"
    "\t; AUDIO\n"
    "\tasignal adsyn iamplitudefactor, ifrequencyfactor, "
    "kspeed, \"song.ads\"\n"
    "\tout asignal\n"
    "endin\n";

// Polls the condition up to 600 times with 100 ms between tries, about a minute in all, and
// returns true as soon as it holds. The fake Csound runs as a process of its own, and starting the
// render does not wait for it to finish.
template <class Condition> bool waitFor(Condition condition)
{
    for (int attempt = 0; attempt < 600; ++attempt) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Reached only when the condition never held within the 600 tries.
    return false;
}

} // namespace

TEST(AdditiveOutput, TheBaseNameIsCutAtTheFirstDotOfTheFileName)
{
    // Only the file-name part is cut, at its first dot. "a/b.c.d" gives "a/b", while
    // "dir.v2/song.ads" keeps the dot in its directory and gives "dir.v2/song". An empty path
    // falls back to "Glimvarn".
    const std::pair<const char*, const char*> cases[] = {
        {"song.ads", "song"},
        {"", "Glimvarn"},
        {"song", "song"},
        {"a/b.c.d", "a/b"},
        {"dir.v2/song.ads", "dir.v2/song"},
        {"dir.v2/song", "dir.v2/song"},
    };
    for (const auto& [path, base] : cases)
        EXPECT_EQ(additiveBaseName(path), base) << path;
}

TEST(AdditiveOutput, TheTextsCarryTheImageAndTheDuration)
{
    // 320 columns at 10 ms each with base "song" must match SongOrchestra character for character.
    EXPECT_EQ(adsynOrchestraText(320, 10.0, "song"), SongOrchestra);
    // The duration is printed with six decimals. Pitch 8.0 and 80.0 dB equal the orchestra's
    // assumed root and loudness, so both factors there come to 1.
    EXPECT_EQ(adsynScoreText(240.0), "i 1 0 240.000000 8.0 80.0\n");
    EXPECT_EQ(adsynScoreText(0.5), "i 1 0 0.500000 8.0 80.0\n");
    // A wide image's columns are told with their fraction.
    const std::string wide = adsynOrchestraText(4000, 32766.0 / 3999, "w");
    // 32766 / 3999 = 8.19354838709677…, so the milliseconds per column must be written with enough
    // digits to carry the fraction.
    EXPECT_NE(wide.find("\ticolumns = 4000\n\timspercolumn = 8.19354838709677"), std::string::npos);
}

TEST(AdditiveOutput, WritesDataOrchestraAndScoreBesideEachOther)
{
    const WorkingDirectory directory;
    Canvas canvas(320, 3);
    // Lights row 1 of the three rows across all 320 columns.
    canvas.bar(1, 0, 319, rgb(10, 20, 30));
    std::vector<std::int32_t> partials;
    EXPECT_EQ(writeAdditiveSynthesis(canvas.pixels(), "song", 240.0,
                                     [&](std::int32_t written) { partials.push_back(written); }),
              AdditiveFailure::None);
    // The progress callback receives the running count of partials after each one is written, one
    // partial per row.
    EXPECT_EQ(partials, (std::vector<std::int32_t>{1, 2, 3}));
    // Each record is 8 * width + 8 bytes: 3 * 2568 here.
    EXPECT_EQ(fs::file_size("song.ads"), 3u * (8 * 320 + 8));
    EXPECT_EQ(readFile("song.orc"), SongOrchestra);
    EXPECT_EQ(readFile("song.sco"), "i 1 0 240.000000 8.0 80.0\n");

    // A second run writes over the same files.
    const Canvas smaller(320, 1);
    // The progress callback may be null.
    EXPECT_EQ(writeAdditiveSynthesis(smaller.pixels(), "song", 10.0, nullptr),
              AdditiveFailure::None);
    // The data file shrinks to one record, so a rerun replaces the file rather than appending to
    // it.
    EXPECT_EQ(fs::file_size("song.ads"), 8u * 320 + 8);
    EXPECT_EQ(readFile("song.sco"), "i 1 0 10.000000 8.0 80.0\n");
}

TEST(AdditiveOutput, AFileThatCannotBeCreatedEndsTheWorkThere)
{
    const WorkingDirectory directory;
    const Canvas canvas(4, 2);
    // The "missing" directory does not exist, so the data file, the first one written, fails with
    // DataFile.
    EXPECT_EQ(writeAdditiveSynthesis(canvas.pixels(), "missing/song", 1.0, nullptr),
              AdditiveFailure::DataFile);
    EXPECT_STREQ(additiveFailureText(AdditiveFailure::DataFile), "Could not create output file...");

    // A directory in the orchestra's place: the data stays, no score.
    fs::create_directory("a.orc");
    // The data file is written before the orchestra. When the orchestra fails, a.ads keeps its two
    // records and the score is never attempted.
    EXPECT_EQ(writeAdditiveSynthesis(canvas.pixels(), "a", 1.0, nullptr),
              AdditiveFailure::OrchestraFile);
    EXPECT_EQ(fs::file_size("a.ads"), 2u * (8 * 4 + 8));
    EXPECT_FALSE(fs::exists("a.sco"));
    EXPECT_STREQ(additiveFailureText(AdditiveFailure::OrchestraFile),
                 "Could not create orchestra file...");

    fs::create_directory("b.sco");
    // With the score blocked, the data and orchestra files are still made first.
    EXPECT_EQ(writeAdditiveSynthesis(canvas.pixels(), "b", 1.0, nullptr),
              AdditiveFailure::ScoreFile);
    EXPECT_TRUE(fs::is_regular_file("b.orc"));
    EXPECT_STREQ(additiveFailureText(AdditiveFailure::ScoreFile), "Could not create score file...");
}

TEST(AdditiveOutput, EveryFileGoesThroughTheFrameworksSave)
{
    const WorkingDirectory directory;
    Canvas canvas(16, 2);
    canvas.bar(1, 0, 15, rgb(10, 20, 30));
    // Each name is removed first, so the write must create that file afresh while the check
    // watches how it is saved.
    for (const char* name : {"song.ads", "song.orc", "song.sco"}) {
        SCOPED_TRACE(name);
        fs::remove(directory.file(name));
        framework::test_support::expectSavedThroughFileSave(directory.file(name), [&] {
            writeAdditiveSynthesis(canvas.pixels(), directory.file("song"), 1.0, nullptr);
        });
    }
}

TEST(AdditiveOutput, CsoundStartsAfterASecondOnTheThreeFiles)
{
    // Records the UI calls, including StartCsound, for as long as `installed` lives.
    framework::RecordingUiServices ui;
    const framework::ScopedUiServices installed(ui);
    std::vector<std::string> events;
    // The pause is asked for 1000 ms, and at that moment Csound has not yet been started, so the
    // wait comes before the start.
    startRenderOf("dir.v2/song", [&](std::chrono::milliseconds pause) {
        events.push_back("pause " + std::to_string(pause.count()));
        EXPECT_TRUE(ui.callsOf(framework::UiCallKind::StartCsound).empty());
    });
    const auto starts = ui.callsOf(framework::UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u);
    // The arguments are the -WHRo options, then the .wav output, the orchestra and the score. The
    // directory's dot survives because the base is passed whole.
    EXPECT_EQ(starts[0].argv, (std::vector<std::string>{"CSOUND.EXE", "-WHRo", "dir.v2/song.wav",
                                                        "dir.v2/song.orc", "dir.v2/song.sco"}));
    EXPECT_EQ(events, std::vector<std::string>{"pause 1000"});

    // A name that begins with '-' cannot pass for an option.
    startRenderOf("-song");
    // Prefixing "./" makes the leading dash part of a path, so Csound cannot read it as an option.
    EXPECT_EQ(ui.callsOf(framework::UiCallKind::StartCsound).at(1).argv,
              (std::vector<std::string>{"CSOUND.EXE", "-WHRo", "./-song.wav", "./-song.orc",
                                        "./-song.sco"}));
}

TEST(AdditiveOutput, CsoundIsFoundAsTheProgramNamedForIt)
{
    const WorkingDirectory directory;
    const std::string log = directory.file("arguments.log");
    const std::string fake = directory.file("fake-csound");
    // The script writes one argument per line into a .part file and then renames it. The log
    // therefore appears only once it is complete, which is what waitFor polls for.
    std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > " << log
                        << ".part\nmv " << log << ".part " << log << "\n";
    fs::permissions(fake, fs::perms::owner_all);
    // Sets MORVANE_CSOUND to the script for this test's scope only.
    const ScopedEnvironment csound("MORVANE_CSOUND", fake);

    startRenderOf("song");
    ASSERT_TRUE(waitFor([&] { return fs::exists(log); }));
    // "$@" leaves out the program name, so the log holds only the arguments. A plain name gets no
    // "./" prefix.
    EXPECT_EQ(readFile(log), "-WHRo\nsong.wav\nsong.orc\nsong.sco\n");
}
