/*
 * Writes a score as a text dump of VRML 1.0 nodes, and reads the equal-temperament options or the
 * function words back from a dump. The writing side appends each node to one string in a fixed
 * order and then turns every line feed into CR LF with textModeBytes. The reading side feeds lines
 * from a string or a file, through a LineSource, into DumpWordReader, which turns them into
 * blank-separated words. readDumpWords then looks for the first CsScoreOptions or CsFunctions word
 * and hands the rest of the file to the matching block reader, so only one of the two kinds is
 * ever read. applyTo copies what was found into a score.
 */
#include "model/text_dump.h"

#include "framework/number_text.h"
#include "model/text_mode.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string_view>

namespace morvane::palvero {

namespace {

// Numbers of the options and scale nodes are written with six significant digits.
constexpr int GeneralDigits = 6;

// Written as it stands as the fields line of the soundfile options node; the value lines that
// appendSoundfileOptions writes follow it.
constexpr std::string_view SoundfileOptionsFields =
    "fields [ SFBool csg, SFLong csksmpsr, SFString csFilename, SFString csH, SFString csF, "
    "SFString csi, SFString csN, SFString csOtherOptions, SFString csR, SFString csSampleFormat, "
    "SFLong cssr, SFLong csnchnls, SFString csSoundfileFormat, SFString csv ]\n";

// Written as it stands as the fields line of both scale nodes; appendScale writes the minimum
// values first, then the range values.
constexpr std::string_view ScaleFields =
    "fields [ SFFloat csInstrumentMinimum, SFFloat csStartMinimum, SFFloat csLengthMinimum, "
    "SFFloat csOctaveMinimum, SFFloat csDecibelsMinimum, SFFLoat csPanMinimum, "
    "SFFloat csInstrumentMinimum, SFFloat csStartMinimum, SFFloat csLengthMinimum, "
    "SFFloat csOctaveMinimum, SFFloat csDecibelsMinimum, SFFLoat csPanMinimum ]\n";

// DimensionNames[i] names p-field i of a note, and its length is tied to CNote::DimensionCount, so
// each new dimension needs a name here.
constexpr std::array<std::string_view, CNote::DimensionCount> DimensionNames = {
    "Instrument", "Start", "Length", "Octave", "Decibels", "Pan"};

// Closes every node and leaves a blank line before the next one.
constexpr std::string_view NodeEnd = "}\n\n";

// Line form: the name, a space, then the value between double quotes, e.g. csName "flute".
void appendQuoted(std::string& out, std::string_view name, std::string_view value)
{
    out += name;
    out += " \"";
    out += value;
    out += "\"\n";
}

// Line form: the name, a space, then the integer in decimal, e.g. cssr 44100.
void appendInteger(std::string& out, std::string_view name, long long value)
{
    out += name;
    out += ' ';
    out += framework::formatInteger(value);
    out += '\n';
}

// The value goes through framework::appendGeneral with six significant digits, so any precision
// beyond that does not reach the dump.
void appendGeneralValue(std::string& out, std::string_view name, double value)
{
    out += name;
    out += ' ';
    framework::appendGeneral(out, value, GeneralDigits);
    out += '\n';
}

// One value line follows for each field of SoundfileOptionsFields: strings are quoted, and ksmps,
// sr and nchnls are written as integers.
void appendSoundfileOptions(std::string& out, const ScoreData& score)
{
    out += "CsSoundfileOptions {\n";
    out += SoundfileOptionsFields;
    appendQuoted(out, "csg", score.flagG);
    appendInteger(out, "csksmps", score.ksmps);
    appendQuoted(out, "csFilename", score.filename);
    appendQuoted(out, "csH", score.flagH);
    appendQuoted(out, "csF", score.inputMidiFilename);
    appendQuoted(out, "csi", score.inputSoundFilename);
    appendQuoted(out, "csN", score.flagN);
    appendQuoted(out, "csOtherOptions", score.otherOptions);
    appendQuoted(out, "csR", score.flagR);
    appendQuoted(out, "csSampleFormat", score.sampleFormat);
    appendInteger(out, "cssr", score.sr);
    appendInteger(out, "csnchnls", score.nchnls);
    appendQuoted(out, "csSoundfileFormat", score.soundfileFormat);
    appendQuoted(out, "csv", score.flagV);
    out += NodeEnd;
}

// The flag is written as 0 or 1, whatever nonzero value it holds; readScoreOptionBlocks reads
// these two values back.
void appendScoreOptions(std::string& out, const ScoreData& score)
{
    out += "CsScoreOptions {\n";
    out += "fields [ SFBool csUseEqualTemperament, SFFloat csDivisionsPerOctave ]\n";
    appendInteger(out, "csUseEqualTemperament", score.useEqualTemperament != 0 ? 1 : 0);
    appendGeneralValue(out, "csDivisionsPerOctave", score.divisionsPerOctave);
    out += NodeEnd;
}

// A node whose body is one stored text, followed by a line end.
void appendTextNode(std::string& out, std::string_view header, std::string_view text)
{
    // The stored text is copied as it is and then given one more line feed, so text that already
    // ends in a line feed leaves a blank line before the closing brace.
    out += header;
    out += text;
    out += '\n';
    out += NodeEnd;
}

// One CsInstrument node for each instrument, in the order of score.instruments; an empty list
// writes no node.
void appendInstruments(std::string& out, const ScoreData& score)
{
    for (const CInstrument& instrument : score.instruments) {
        out += "CsInstrument { # Instrument name and body of Csound \"instr\" statement.\n";
        out += "fields [ SFString csName, SFString csDefinition ]\n";
        appendQuoted(out, "csName", instrument.name);
        appendQuoted(out, "csDefinition", instrument.definition);
        out += NodeEnd;
    }
}

// Slots are numbered from 0, one less than the Csound instrument number
// the orchestra gives them.
void appendArrangement(std::string& out, const ScoreData& score)
{
    // One CsArrangement node for each slot, with the slot number written as quoted text.
    for (std::size_t slot = 0; slot < score.arrangement.size(); ++slot) {
        out += "CsArrangement { # Assign instrument to number by name.\n";
        out += "fields [ SFLong csInstrumentNumber, SFString csInstrumentName ]\n";
        appendQuoted(out, "csInstrumentNumber",
                     framework::formatInteger(static_cast<long long>(slot)));
        appendQuoted(out, "csInstrumentName", score.arrangement[slot]);
        out += NodeEnd;
    }
}

// The text of each note comes from score.appendOutputText and is followed by CR LF, all inside one
// node.
void appendNumericNotes(std::string& out, const ScoreData& score)
{
    out += "CsNumericNotes { # Csound \"i\" statements; contain only numeric pfields; may be "
           "rescaled.\n";
    for (const CNote& note : score.notes) {
        score.appendOutputText(out, note);
        out += "\r\n";
    }
    out += NodeEnd;
}

// Writes the six minimums and then the six ranges, each named cs<Dimension>Minimum or
// cs<Dimension>Range, e.g. csOctaveRange.
void appendScale(std::string& out, std::string_view header, const CNote& minimum,
                 const CNote& range)
{
    out += header;
    out += ScaleFields;
    for (std::size_t i = 0; i < CNote::DimensionCount; ++i)
        appendGeneralValue(out, "cs" + std::string(DimensionNames[i]) + "Minimum",
                           minimum.pField(static_cast<std::int64_t>(i)));
    for (std::size_t i = 0; i < CNote::DimensionCount; ++i)
        appendGeneralValue(out, "cs" + std::string(DimensionNames[i]) + "Range",
                           range.pField(static_cast<std::int64_t>(i)));
    out += NodeEnd;
}

// The six bytes that std::isspace counts as blank in the C locale; any of them ends a word.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Gives the next line of a text without its line end; false after the last.
using LineSource = std::function<bool(std::string_view&)>;

// Hands out the blank-separated words of a text read line by line, and
// numbers from the front of a word the way an input stream reads them: what
// follows the number in its word is the next word, and a word that does not
// start with a number gives no number and stays to be read as a word.
class DumpWordReader
{
public:
    explicit DumpWordReader(LineSource nextLine) : m_nextLine(std::move(nextLine)) {}

    // False at the end of the file.
    bool nextWord(std::string& word)
    {
        // After a number is read, the rest of its word is handed out as the next word before any
        // new byte is read.
        if (m_hasPending) {
            word = std::move(m_pending);
            m_hasPending = false;
            return true;
        }
        word.clear();
        char c = 0;
        // Skips blanks, line feeds included, so empty lines and runs of blanks give no word.
        do {
            if (!nextByte(c))
                return false;
        } while (isBlank(c));
        // Takes bytes up to the next blank, which is consumed with them. Bytes past
        // MaxDumpWordLength are still read but dropped, so a longer word comes back cut rather
        // than split.
        do {
            if (word.size() < MaxDumpWordLength)
                word += c;
        } while (nextByte(c) && !isBlank(c));
        return true;
    }

    std::optional<long long> nextInteger()
    {
        // nextLeadingNumber treats a consumed count of zero as "no number in this word".
        return nextLeadingNumber<long long>([](std::string_view text, std::size_t* consumed) {
            return framework::parseLeadingInteger(text, consumed);
        });
    }

    std::optional<double> nextNumber()
    {
        return nextLeadingNumber<double>([](std::string_view text, std::size_t* consumed) {
            return framework::parseLeadingDouble(text, consumed);
        });
    }

private:
    // The bytes of the lines, each line followed by its line feed.
    bool nextByte(char& c)
    {
        // Loops because a line may be empty: an empty line yields only its line feed, and then the
        // next line is fetched.
        while (m_position == m_line.size()) {
            // Each line the source gives is followed by exactly one line feed byte. This keeps the
            // last word of one line apart from the first word of the next, since LineSource strips
            // line ends.
            if (m_lineFeedDue) {
                m_lineFeedDue = false;
                c = '\n';
                return true;
            }
            // Resets the position so that the new line is read from its first byte.
            m_position = 0;
            if (!m_nextLine(m_line)) {
                m_line = {};
                return false;
            }
            m_lineFeedDue = true;
        }
        c = m_line[m_position++];
        return true;
    }

    // Reads a whole word and parses a number from its front. For example, the word 12.5] gives
    // 12.5 and leaves ] pending, while the word ] gives no number and leaves ] pending. The end of
    // the file gives no number.
    template <class Number, class Parse> std::optional<Number> nextLeadingNumber(Parse parse)
    {
        std::string word;
        if (!nextWord(word))
            return std::nullopt;
        std::size_t consumed = 0;
        const Number value = parse(word, &consumed);
        if (consumed < word.size()) {
            m_pending = word.substr(consumed);
            m_hasPending = true;
        }
        if (consumed == 0)
            return std::nullopt;
        return value;
    }

    LineSource m_nextLine;
    std::string_view m_line;
    std::size_t m_position = 0;
    // Set once a line is fetched, and cleared when the line feed that follows it has been
    // returned.
    bool m_lineFeedDue = false;
    // The unread rest of the last word a number was parsed from; m_hasPending tells whether there
    // is one.
    std::string m_pending;
    bool m_hasPending = false;
};

// Passes over words up to and including the next "{"; false at the end of the file.
bool enterNextBlock(DumpWordReader& reader)
{
    // Only the word { on its own opens a block, so a brace joined to a name, as in Node{, is
    // passed over.
    std::string word;
    while (reader.nextWord(word)) {
        if (word == "{")
            return true;
    }
    return false;
}

// Every brace block to the end of the file is searched for the two options.
// The fields line names csDivisionsPerOctave before a "]": that read fails,
// and the value lines further on set the option.
void readScoreOptionBlocks(DumpWordReader& reader, TextDumpSettings& settings)
{
    std::string word;
    // enterNextBlock goes on to the next opening brace up to the end of the file, so the blocks of
    // every later node are searched too.
    while (enterNextBlock(reader)) {
        while (reader.nextWord(word) && word != "}") {
            if (word == "csUseEqualTemperament") {
                // If the word after the name is not a number, it stays pending, so a } right after
                // the name still ends the block.
                const std::optional<long long> value = reader.nextInteger();
                // The value must fit a 32-bit int: 4294967296, for example, leaves the option as
                // it was. The last valid value in the file wins.
                if (value && *value >= std::numeric_limits<std::int32_t>::min() &&
                    *value <= std::numeric_limits<std::int32_t>::max())
                    settings.useEqualTemperament = *value != 0;
            } else if (word == "csDivisionsPerOctave") {
                // A later csDivisionsPerOctave with a number overwrites an earlier one.
                if (const std::optional<double> value = reader.nextNumber())
                    settings.divisionsPerOctave = *value;
            }
        }
    }
}

// Every word of every brace block to the end of the file, closing braces
// included, is taken as it stands.
void readFunctionBlocks(DumpWordReader& reader, std::string& functionWords)
{
    // Words are joined with nothing between them, and the opening brace is dropped while the
    // closing one is kept: the block { f 1 0 } gives f10}.
    std::string word;
    while (enterNextBlock(reader)) {
        while (reader.nextWord(word)) {
            functionWords += word;
            if (word == "}")
                break;
        }
    }
}

TextDumpSettings readDumpWords(LineSource nextLine)
{
    DumpWordReader reader(std::move(nextLine));
    TextDumpSettings settings;
    std::string word;
    // Whichever of the two node names comes first decides what is read; the other name is then
    // never looked for.
    while (reader.nextWord(word)) {
        if (word == "CsScoreOptions") {
            readScoreOptionBlocks(reader, settings);
            break;
        }
        if (word == "CsFunctions") {
            readFunctionBlocks(reader, settings.functionWords);
            break;
        }
    }
    return settings;
}

} // namespace

// The score options node comes before the function node, so readDumpWords, which stops at the
// first of the two, reads only the options back from a dump written here.
std::string textDump(const ScoreData& score)
{
    std::string out = "#VRML V1.0 ascii\n";
    appendSoundfileOptions(out, score);
    appendScoreOptions(out, score);
    appendTextNode(out, "CsFunctions { # Csound \"f\" statements.\n", score.functions);
    appendInstruments(out, score);
    appendArrangement(out, score);
    appendNumericNotes(out, score);
    appendTextNode(out,
                   "CsSpecialNotes { # Csound \"i\" statements; may contain numeric or text "
                   "pfields; never rescaled.\n",
                   score.specialNotes);
    appendScale(out, "CsTargetScale { # Desired size of numeric score in all dimensions.\n",
                score.targetMinimum, score.targetRange);
    appendScale(out, "CsActualScale { # Actual size of numeric score in all dimensions.\n",
                score.actualMinimum, score.actualRange);
    return textModeBytes(out);
}

void TextDumpSettings::applyTo(ScoreData& score) const
{
    // Only the options found in the dump change the score. The function words are appended to the
    // functions the score already holds rather than replacing them.
    if (useEqualTemperament)
        score.useEqualTemperament = *useEqualTemperament ? 1 : 0;
    if (divisionsPerOctave)
        score.divisionsPerOctave = *divisionsPerOctave;
    score.functions += functionWords;
}

TextDumpSettings readTextDump(std::string_view text)
{
    // Each line ends at the next line feed, which is dropped; a CR before it stays in the line and
    // is read as a blank. The last line may lack a line feed, and a trailing line feed adds no
    // empty line.
    return readDumpWords([&text](std::string_view& line) {
        if (text.empty())
            return false;
        const std::size_t lineFeed = text.find('\n');
        line = text.substr(0, lineFeed);
        text.remove_prefix(lineFeed == std::string_view::npos ? text.size() : lineFeed + 1);
        return true;
    });
}

TextDumpSettings readTextDump(framework::FileLines& lines)
{
    // DumpWordReader copies each word out of a line before it asks for the next line, so the view
    // that nextLine gives need only last until the following call.
    return readDumpWords([&lines](std::string_view& line) { return lines.nextLine(line); });
}

} // namespace morvane::palvero
