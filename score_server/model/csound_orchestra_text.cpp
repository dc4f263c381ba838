/*
 * Writes Csound orchestra text (rate header lines, then numbered instr/endin blocks) from a
 * score's instruments, and reads such text back. OrchestraTextReader keeps one current instrument
 * across lines and pushes a copy of it at each endin. It limits what it gathers by comparing the
 * bytes copied with the bytes read. Every written line ends with CR LF, and the reader counts each
 * line read as two bytes longer than its text.
 */
#include "model/csound_orchestra_text.h"

#include "framework/number_text.h"
#include "model/text_files.h"

#include <iterator>
#include <limits>
#include <new>

namespace morvane::palvero {

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The first word of a line, after leading blanks and tabs, ended by a blank,
// a tab or the semicolon of a comment.
std::string_view firstWord(std::string_view line)
{
    std::size_t start = 0;
    // For example, "  instr 1" gives "instr", and "endin;x" gives "endin".
    while (start < line.size() && isBlank(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !isBlank(line[end]) && line[end] != ';')
        ++end;
    return line.substr(start, end - start);
}

std::string_view withoutLeadingCommentMarks(std::string_view line)
{
    std::size_t start = 0;
    // Strips any run that mixes semicolons, blanks and tabs; for example, " ;; Flute" gives
    // "Flute".
    while (start < line.size() && (line[start] == ';' || isBlank(line[start])))
        ++start;
    return line.substr(start);
}

void appendLine(std::string& out, std::string_view key, long long value)
{
    out += key;
    out += framework::formatInteger(value);
    out += LineEnd;
}

} // namespace

std::int32_t controlRate(std::int32_t sr, std::int32_t ksmps)
{
    // A control period of 0 samples is taken as 1.
    const std::int64_t period = ksmps == 0 ? 1 : ksmps;
    // Dividing in 64 bits keeps INT32_MIN / -1 from overflowing. That quotient is 2147483648,
    // which is held at the 32-bit maximum. For example, 44100 / 32 gives 1378.
    const std::int64_t quotient = std::int64_t{sr} / period;
    if (quotient > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(quotient);
}

std::string orchestraHeader(std::int32_t sr, std::int32_t ksmps, std::int32_t nchnls)
{
    std::string header;
    appendLine(header, "sr = ", sr);
    appendLine(header, "kr = ", controlRate(sr, ksmps));
    // ksmps is written as given, even 0, while kr uses the period taken as 1.
    appendLine(header, "ksmps = ", ksmps);
    appendLine(header, "nchnls = ", nchnls);
    return header;
}

void appendInstrumentBlock(std::string& out, std::int64_t number, const CInstrument& instrument,
                           InstrumentNameLine nameLine)
{
    appendLine(out, "instr ", number);
    if (nameLine == InstrumentNameLine::Written) {
        out += "; ";
        out += instrument.name;
        out += LineEnd;
    }
    out += instrument.definition;
    out += LineEnd;
    out += "endin";
    out += LineEnd;
}

std::string orchestraText(const ScoreData& score)
{
    std::string text = orchestraHeader(score.sr, score.ksmps, score.nchnls);
    // Instruments are numbered from 1 in list order.
    std::int64_t number = 0;
    for (const CInstrument& instrument : score.instruments)
        appendInstrumentBlock(text, ++number, instrument, InstrumentNameLine::Omitted);
    return text;
}

std::string arrangementText(const ScoreData& score)
{
    std::string text = orchestraHeader(score.sr, score.ksmps, score.nchnls);
    std::int64_t number = 0;
    for (const std::string& slot : score.arrangement) {
        // The number advances for every slot, so a slot without a match leaves a gap.
        ++number;
        for (const CInstrument& instrument : score.instruments) {
            if (instrument.name == slot) {
                appendInstrumentBlock(text, number, instrument, InstrumentNameLine::Written);
                break;
            }
        }
    }
    return text;
}

void OrchestraTextReader::readLine(std::string_view line)
{
    // Every line counts two bytes for its ending, whatever ending it actually had.
    m_bytesRead += line.size() + LineEnd.size();
    const std::string_view word = firstWord(line);
    if (word == "instr") {
        m_awaitingName = true;
        // The name is kept until the next line replaces it.
        m_current.definition.clear();
    } else if (word == "endin") {
        m_bytesGathered += m_current.name.size() + m_current.definition.size();
        // For example, 1 KB read allows 2 KB plus 64 MiB of copies. The throw comes before the
        // copy is pushed, so instruments already gathered stay.
        if (m_bytesGathered > 2 * m_bytesRead + MaxRepeatedInstrumentBytes)
            throw std::bad_alloc();
        m_instruments.push_back(m_current);
    } else {
        if (m_awaitingName) {
            // The naming line is also added to the definition below.
            m_current.name = withoutLeadingCommentMarks(line);
            m_awaitingName = false;
        }
        m_current.definition += line;
        m_current.definition += LineEnd;
    }
}

void readOrchestraFile(const std::string& path, OrchestraTextReader& reader)
{
    readTextFileLines(path, [&](std::string_view line) { reader.readLine(line); });
}

void addToScore(ScoreData& score, std::vector<CInstrument>&& instruments)
{
    // The source vector is left holding moved-from instruments.
    score.instruments.insert(score.instruments.end(), std::make_move_iterator(instruments.begin()),
                             std::make_move_iterator(instruments.end()));
}

} // namespace morvane::palvero
