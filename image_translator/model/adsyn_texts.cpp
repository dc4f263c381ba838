/*
 * Builds the texts that render the ".ads" data: the orchestra, a one-note score, and the Csound
 * command line. The orchestra derives its speed from the data's own length in seconds divided by
 * the note's length p3, so the score's duration sets how far the data is stretched.
 * adsynScoreDuration reads back the same six-decimal text that the score writes.
 */
#include "adsyn_texts.h"

#include "framework/adsyn_speed.h"
#include "framework/number_text.h"
#include "framework/path_names.h"

namespace morvane::glimvarn {

std::string adsynOrchestraText(std::int32_t columns, double millisecondsPerColumn,
                               std::string_view base)
{
    // With ksmps = 1 the control rate equals the sample rate, the pair that OrchestraRates
    // declares.
    std::string text = "sr = 44100\n"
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
                       "\ticolumns = ";
    text += framework::formatInteger(columns);
    text += "\n\timspercolumn = ";
    text += framework::formatShortest(millisecondsPerColumn);
    // Example: 20 columns 10 ms apart last 0.2 s, so a note of p3 = 0.4 gives ispeedfactor 0.5 and
    // plays the data at half speed.
    text += "\n"
            "\tispeedfactor = ((icolumns * imspercolumn) / 1000) / p3\n"
            "\tprint iamplitudefactor\n"
            "\tprint ifrequencyfactor\n"
            "\tprint ispeedfactor\n";
    text += framework::adsynSteppedSpeedLines("\t");
    text += "\t; AUDIO\n"
            "\tasignal adsyn iamplitudefactor, ifrequencyfactor, kspeed, \"";
    text += base;
    text += ".ads\"\n"
            "\tout asignal\n"
            "endin\n";
    return text;
}

namespace {

std::string durationText(double duration)
{
    // The score and adsynScoreDuration both go through here, so they agree; 0.4643996 is written
    // as 0.464400.
    return framework::formatFixed(duration, 6);
}

} // namespace

std::string adsynScoreText(double duration)
{
    // p4 8.0 and p5 80.0 match octcps(8) and ampdb(80) in the orchestra, so both factors come out
    // as 1.
    return "i 1 0 " + durationText(duration) + " 8.0 80.0\n";
}

double adsynScoreDuration(double duration)
{
    return framework::parseLeadingDouble(durationText(duration));
}

std::vector<std::string> adsynCsoundCommand(const std::string& base)
{
    return {"CSOUND.EXE", "-WHRo", framework::fileArgument(base + ".wav"),
            framework::fileArgument(base + ".orc"), framework::fileArgument(base + ".sco")};
}

} // namespace morvane::glimvarn
