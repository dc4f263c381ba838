/*
 * Reads Csound's end-of-performance summary one line at a time. A line holding the amplitudes
 * label replaces the per-channel silence flags, and a line holding the out-of-range label replaces
 * the per-channel counts. Any other line, or a labelled line with no words after the label, leaves
 * both lists as they were, so the last summary seen wins. silent() and samplesOutOfRange() only
 * read the two lists and can be asked at any time.
 */
#include "csound_summary.h"

#include "framework/number_text.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace morvane::render_window {

namespace {

// The labels are found anywhere in the line, so the "end of score." and tabs before them do not
// matter. The section lines ("sect peak amps:", "number of samples out of range:") do not contain
// them.
constexpr std::string_view AmplitudesLabel = "overall amps:";
constexpr std::string_view OutOfRangeLabel = "overall samples out of range:";

// Only space and tab separate words; any other character, a carriage return among them, stays part
// of a word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The blank-separated words after label in line; nothing when the line
// does not hold the label.
std::vector<std::string_view> wordsAfter(std::string_view line, std::string_view label)
{
    const std::size_t at = line.find(label);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(at + label.size());
    std::vector<std::string_view> words;
    while (!rest.empty()) {
        const auto start = std::find_if_not(rest.begin(), rest.end(), isBlank);
        const auto end = std::find_if(start, rest.end(), isBlank);
        if (start != end)
            words.emplace_back(start, end);
        // Drops everything up to the word's end. When only blanks are left, start and end both
        // reach the end of rest, so the rest empties and the loop stops. For example, "  24040
        // 0" gives "24040" and "0".
        rest.remove_prefix(static_cast<std::size_t>(end - rest.begin()));
    }
    return words;
}

// Csound writes an amplitude as a plain number ("50000.0", "0") or, when
// asked for decibels, signed ("+3.67", "-2.35"); a channel is silent when
// its plain amplitude is 0.
bool silentAmplitude(std::string_view word)
{
    // front() needs a word that is not empty, and wordsAfter only yields non-empty words. A signed
    // "-0.00" therefore counts as sound, not silence.
    if (word.front() == '+' || word.front() == '-')
        return false;
    const std::optional<double> value = framework::parseDouble(word);
    return value && *value == 0.0;
}

std::optional<std::uint64_t> count(std::string_view word)
{
    // Only decimal digits are taken. At most 19 digits keeps the value below 10^19, which is under
    // the 2^64 limit, so the loop below cannot overflow.
    if (word.find_first_not_of("0123456789") != std::string_view::npos || word.size() > 19)
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char digit : word)
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    return value;
}

} // namespace

void CsoundSummary::takeLine(std::string_view line)
{
    if (const auto words = wordsAfter(line, AmplitudesLabel); !words.empty()) {
        // Cleared so that a later summary replaces an earlier one instead of adding channels to
        // it.
        m_channelsSilent.clear();
        for (const std::string_view word : words)
            m_channelsSilent.push_back(silentAmplitude(word));
        return;
    }
    if (const auto words = wordsAfter(line, OutOfRangeLabel); !words.empty()) {
        m_outOfRange.clear();
        // Words that are not counts are skipped, so this list can hold fewer entries than there
        // are channels.
        for (const std::string_view word : words)
            if (const std::optional<std::uint64_t> samples = count(word))
                m_outOfRange.push_back(*samples);
    }
}

bool CsoundSummary::silent() const
{
    // With no amplitudes read the list is empty and the answer is false: output without a summary
    // never counts as silent.
    return !m_channelsSilent.empty() &&
           std::all_of(m_channelsSilent.begin(), m_channelsSilent.end(),
                       [](bool silent) { return silent; });
}

std::uint64_t CsoundSummary::samplesOutOfRange() const
{
    // Sums over every channel: eight channels, seven of them at 24040, give 168280.
    return std::accumulate(m_outOfRange.begin(), m_outOfRange.end(), std::uint64_t{0});
}

} // namespace morvane::render_window
