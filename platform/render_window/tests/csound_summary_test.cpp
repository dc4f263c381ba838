/*
 * Checks CsoundSummary and endText against captured Csound output. The output is fed through
 * ConsoleText in reads of different sizes, as the render window does. summaryOf repeats the
 * window's path: completed lines go to the summary after each read, and the unfinished line goes
 * last.
 */
#include "console_text.h"
#include "csound_summary.h"
#include "render_end.h"

#include <gtest/gtest.h>

namespace morvane::render_window {
namespace {

// The last lines Csound 6.18 printed for real renders, codes and all.
constexpr std::string_view StereoClipped =
    "\x1b[mB  0.000 ..  1.000 T  1.000 TT  1.000 M:  50000.0  25000.0\n"
    "\t number of samples out of range:    24040        0\n"
    "Score finished in csoundPerform().\n"
    "inactive allocs returned to freespace\n"
    "end of score.\t\t   overall amps:\x1b[m  50000.0  25000.0\n"
    "\t   overall samples out of range:\x1b[m    24040\x1b[m        0\x1b[m\n"
    "0 errors in performance\n"
    "\x1b[mElapsed time at end of performance: real: 0.011s, CPU: 0.007s\n"
    "\x1b[m512 1024 sample blks of shorts written to loud.wav (WAV)\n";
// Both amplitudes are 0.0 and both counts are 0: silent, with nothing out of range.
constexpr std::string_view StereoSilent =
    "end of score.\t\t   overall amps:\x1b[m      0.0      0.0\n"
    "\t   overall samples out of range:\x1b[m        0\x1b[m        0\x1b[m\n"
    "0 errors in performance\n";
// Non-zero amplitudes with zero counts: neither silent nor clipped.
constexpr std::string_view StereoFine =
    "end of score.\t\t   overall amps:\x1b[m  10000.0   5000.0\n"
    "\t   overall samples out of range:\x1b[m        0\x1b[m        0\x1b[m\n";
// Amplitudes in decibels (-m39 and up): signed, but silence stays "0".
constexpr std::string_view DecibelsLoud =
    "end of score.\t\t   overall amps:\x1b[m\x1b[1m\x1b[31m    +3.67\x1b[m\x1b[1m\x1b[33m    "
    "-2.35\x1b[m\n"
    "\t   overall samples out of range:\x1b[m    24040\x1b[m        0\x1b[m\n";
// The plain "0" words carry no sign and parse to 0, so this output is silent. The blanks after
// them make no empty words.
constexpr std::string_view DecibelsSilent =
    "end of score.\t\t   overall amps:\x1b[m      0        0  \n"
    "\t   overall samples out of range:\x1b[m        0\x1b[m "
    "       0\x1b[m\n";
// "+0.00" and "-0.00" are signed and so count as sound, even though their value is 0. With no
// out-of-range line the count stays 0.
constexpr std::string_view DecibelsFullScale =
    "end of score.\t\t   overall amps:\x1b[m    +0.00    -0.00\n";
constexpr std::string_view Mono = "end of score.\t\t   overall amps:\x1b[m  50000.0\n"
                                  "\t   overall samples out of range:\x1b[m    24040\x1b[m\n";
// Seven channels at 24040 and one at 0 sum to 7 * 24040 = 168280.
constexpr std::string_view EightChannels =
    "end of score.\t\t   overall amps:\x1b[m  50000.0  50000.0  50000.0  50000.0  50000.0  50000.0 "
    " 50000.0   5000.0\n"
    "\t   overall samples out of range:\x1b[m    24040\x1b[m    24040\x1b[m    24040\x1b[m    "
    "24040\x1b[m    24040\x1b[m    24040\x1b[m    24040\x1b[m        0\x1b[m\n";
// Sections report their own peaks and counts; only the overall ones count.
constexpr std::string_view Sections =
    "end of section 1\t sect peak amps:      0.0      0.0\n"
    "\t number of samples out of range:    17152        0\n"
    "end of section 2\t sect peak amps:  40000.0  20000.0\n"
    "end of score.\t\t   overall amps:\x1b[m  40000.0  20000.0\n"
    "\t   overall samples out of range:\x1b[m    17152\x1b[m        0\x1b[m\n";
// Neither label appears, so both lists stay empty: not silent, 0 out of range.
constexpr std::string_view NoSummary = "error: syntax error, unexpected T_IDENT\n"
                                       "Parsing failed due to syntax errors\n";

CsoundSummary summaryOf(std::string_view output, std::size_t chunkSize)
{
    ConsoleText console;
    CsoundSummary summary;
    // The last read may be shorter than chunkSize; substr stops at the end of the output.
    for (std::size_t at = 0; at < output.size(); at += chunkSize) {
        console.append(output.substr(at, chunkSize));
        for (const std::string& line : console.takeCompletedLines())
            summary.takeLine(line);
    }
    // This feeds the last line even when it has no line end, as showEnd does.
    summary.takeLine(console.currentLine());
    return summary;
}

TEST(CsoundSummary, ReadsSilenceAndSamplesOutOfRangeFromCsoundsOwnLines)
{
    const struct
    {
        const char* name;
        std::string_view output;
        bool silent;
        std::uint64_t outOfRange;
    } cases[] = {
        {"stereo clipped", StereoClipped, false, 24040},
        {"stereo silent", StereoSilent, true, 0},
        {"stereo fine", StereoFine, false, 0},
        {"decibels loud", DecibelsLoud, false, 24040},
        {"decibels silent", DecibelsSilent, true, 0},
        {"decibels at full scale", DecibelsFullScale, false, 0},
        {"mono", Mono, false, 24040},
        {"eight channels", EightChannels, false, 7 * 24040},
        {"sections", Sections, false, 17152},
        {"no summary", NoSummary, false, 0},
        // The summary's last line may come without its line end.
        {"last line unended", StereoSilent.substr(0, StereoSilent.find("0 errors") - 1), true, 0},
    };
    // Whole, and in reads that end anywhere, inside codes and numbers too.
    for (const std::size_t chunkSize : {std::size_t{4096}, std::size_t{1}, std::size_t{7}}) {
        // A read of 4096 holds each output whole, while reads of 1 and 7 split escape codes and
        // numbers across reads. The "last line unended" case cuts just before the "\n" that
        // precedes "0 errors", so its out-of-range line arrives only through currentLine.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", reads of " + std::to_string(chunkSize));
            const CsoundSummary summary = summaryOf(c.output, chunkSize);
            EXPECT_EQ(summary.silent(), c.silent);
            EXPECT_EQ(summary.samplesOutOfRange(), c.outOfRange);
        }
    }
}

TEST(RenderEnd, ASucceededRenderSaysWhatIsWrongWithTheSound)
{
    // A default RenderEnd is an exit with status 0, not stopped, so succeeded() is true.
    const RenderEnd succeeded;
    const std::string file = "/music/duet.wav";
    const struct
    {
        std::string_view output;
        std::string text;
        bool fixedLoudness = false;
    } cases[] = {
        {StereoFine, "The render succeeded. /music/duet.wav holds 176444 bytes."},
        {StereoSilent, "The render succeeded, but the sound file is silent: Csound's overall "
                       "amplitude is 0 in every channel. /music/duet.wav holds 176444 bytes."},
        {StereoClipped, "The render succeeded, but 24040 samples were out of range (clipped): "
                        "lower the loudness. /music/duet.wav holds 176444 bytes."},
        {"\t   overall samples out of range:    1    0\n",
         "The render succeeded, but 1 sample was out of range (clipped): lower the loudness. "
         "/music/duet.wav holds 176444 bytes."},
        // The program that renders sets the loudness: there is none to lower.
        {StereoClipped,
         "The render succeeded, but 24040 samples were out of range (clipped). /music/duet.wav "
         "holds 176444 bytes.",
         true},
        {StereoSilent,
         "The render succeeded, but the sound file is silent: Csound's overall amplitude is 0 in "
         "every channel. /music/duet.wav holds 176444 bytes.",
         true},
    };
    // Every case is given the same file and a size of 176444, so only the summary and
    // fixedLoudness change the sentence.
    for (const auto& c : cases)
        EXPECT_EQ(endText(succeeded, file, 176444, summaryOf(c.output, 4096), c.fixedLoudness),
                  c.text);

    // A failed or stopped render says only how it ended.
    RenderEnd failed;
    // Exit status 1 makes a failure, and the silent summary behind it goes unmentioned.
    failed.code = 1;
    EXPECT_EQ(endText(failed, file, 44, summaryOf(StereoSilent, 4096), false),
              "The render failed: Csound ended with exit status 1.");
    RenderEnd stopped;
    // A stopped render reads as stopped even with exit status 0, and its clipped samples are not
    // mentioned.
    stopped.stopped = true;
    EXPECT_EQ(endText(stopped, file, 44, summaryOf(StereoClipped, 4096), false),
              "Stopped. Csound ended with exit status 0.");
}

} // namespace
} // namespace morvane::render_window
