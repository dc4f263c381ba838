// Csound orchestra text: the header with the rendering rates, "instr" ...
// "endin" blocks written from the score's instruments, and the reading of
// such blocks back into instruments.
#pragma once

#include "model/instrument.h"
#include "model/score_data.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::palvero {

// The control rate: the sample rate divided by the samples of a control
// period, truncated toward zero. A control period of 0 samples is taken as
// 1, and a quotient beyond the 32-bit range is held at its limit.
std::int32_t controlRate(std::int32_t sr, std::int32_t ksmps);

// The "sr = ", "kr = ", "ksmps = " and "nchnls = " lines, each ended by CR LF.
std::string orchestraHeader(std::int32_t sr, std::int32_t ksmps, std::int32_t nchnls);

enum class InstrumentNameLine
{
    Omitted,
    Written,
};

// "instr N", optionally "; " and the instrument's name, its definition, then
// "endin", each line ended by CR LF.
void appendInstrumentBlock(std::string& out, std::int64_t number, const CInstrument& instrument,
                           InstrumentNameLine nameLine);

// The header, then each instrument of the list as Csound instrument 1, 2, ...
// in list order, without name lines.
std::string orchestraText(const ScoreData& score);

// The header, then for each arrangement slot j the first instrument whose name
// equals the slot's text exactly, as Csound instrument j + 1 with its name
// line. A slot that names no instrument leaves its number out.
std::string arrangementText(const ScoreData& score);

// Every "endin" adds a copy of the instrument gathered so far, also right
// after another "endin", so a small text could ask for any amount of memory.
// The instruments of one text may take at most this much more than twice the
// text read (the most that one name and definition per line can take);
// beyond it, reading fails with std::bad_alloc.
inline constexpr std::size_t MaxRepeatedInstrumentBytes = std::size_t{64} << 20;

// Gathers instruments from orchestra text read line by line. A line whose
// first word is "instr" starts a block and empties the definition; one whose
// first word is "endin" adds a copy of the instrument gathered so far. Every
// other line joins the definition with CR LF, and the first line after
// "instr" (or the first line of the text) also names the instrument, without
// its leading semicolons, blanks and tabs. The number after "instr" is not
// used, and the name and definition carry over from block to block until
// replaced.
class OrchestraTextReader
{
public:
    void readLine(std::string_view line);

    std::vector<CInstrument>& instruments() { return m_instruments; }

private:
    CInstrument m_current;
    bool m_awaitingName = true;
    std::vector<CInstrument> m_instruments;
    std::size_t m_bytesRead = 0;
    std::size_t m_bytesGathered = 0;
};

// Reads every line of a file, a piece at a time; a line longer than
// TextLineLimit is refused as a file failure.
void readOrchestraFile(const std::string& path, OrchestraTextReader& reader);

// Appends the instruments to the score's instrument list.
void addToScore(ScoreData& score, std::vector<CInstrument>&& instruments);

} // namespace morvane::palvero
