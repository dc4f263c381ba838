/*
 * Builds the Csound command from a score in two forms: display text and an argument vector. Both
 * forms draw on flagLetters and fileOptions, so they share one order: program name, -r and the
 * sample rate, -k and the control rate, flag letters, file options, other options, orchestra file,
 * then score file. The text joins the parts with blanks. The vector splits the flag letters and
 * other options into words and passes each file name through framework::fileArgument.
 */
#include "model/csound_command.h"

#include "framework/number_text.h"
#include "framework/path_names.h"
#include "model/csound_orchestra_text.h"
#include "model/derived_file_names.h"

namespace morvane::palvero {

namespace {

constexpr std::string_view ProgramName = "Csound";

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string flagLetters(const ScoreData& score)
{
    // A single "-" is followed by the two format fields and then the g, r, h, n and v flag strings
    // in that order. Empty strings add nothing.
    std::string letters = "-";
    letters += score.soundfileFormat;
    letters += score.sampleFormat;
    for (const std::string* flag :
         {&score.flagG, &score.flagR, &score.flagH, &score.flagN, &score.flagV})
        letters += *flag;
    return letters;
}

// Splits at blanks and tabs; with quoting, a double-quoted stretch keeps its
// blanks and loses its quotes.
enum class Quoting
{
    None,
    DoubleQuotes,
};

// Runs of blanks give no empty words. Outside quotes, a blank ends the current word. An unclosed
// quote keeps the rest of the text in one word.
void appendWords(std::vector<std::string>& words, std::string_view text, Quoting quoting)
{
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (const char c : text) {
        if (quoting == Quoting::DoubleQuotes && c == '"') {
            quoted = !quoted;
            // Marking the word as started lets a bare "" pair become an empty argument.
            inWord = true;
        } else if (isBlank(c) && !quoted) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
}

struct FileOption
{
    std::string_view option;
    // The file is a reference into the ScoreData, so a FileOption must not outlive the score it
    // came from.
    const std::string& file;
};

// Options come in the order -F, -i, -o, and a name that is empty is left out.
std::vector<FileOption> fileOptions(const ScoreData& score)
{
    std::vector<FileOption> options;
    if (!score.inputMidiFilename.empty())
        options.push_back({"-F", score.inputMidiFilename});
    if (!score.inputSoundFilename.empty())
        options.push_back({"-i", score.inputSoundFilename});
    if (!score.outputSoundFilename.empty())
        options.push_back({"-o", score.outputSoundFilename});
    return options;
}

} // namespace

std::string csoundScoreFilename(std::string_view filename)
{
    return derivedFileName(filename, "sco");
}

std::string csoundOrchestraFilename(std::string_view filename)
{
    return derivedFileName(filename, "orc");
}

std::string csoundFlagsText(const ScoreData& score)
{
    std::string text = flagLetters(score);
    for (const FileOption& option : fileOptions(score)) {
        text += ' ';
        text += option.option;
        text += ' ';
        text += option.file;
    }
    return text;
}

std::string csoundCommandText(const ScoreData& score, std::string_view orchestraFile,
                              std::string_view scoreFile)
{
    std::string command(ProgramName);
    command += " -r ";
    command += framework::formatInteger(score.sr);
    command += " -k ";
    // controlRate() treats a ksmps of 0 as 1.
    command += framework::formatInteger(controlRate(score.sr, score.ksmps));
    command += ' ';
    command += csoundFlagsText(score);
    command += ' ';
    // otherOptions goes in verbatim. When it is empty, the blanks on both sides still appear.
    command += score.otherOptions;
    command += ' ';
    command += orchestraFile;
    command += ' ';
    command += scoreFile;
    return command;
}

std::vector<std::string> csoundArguments(const ScoreData& score, std::string_view orchestraFile,
                                         std::string_view scoreFile)
{
    std::vector<std::string> arguments{
        std::string(ProgramName),
        "-r",
        framework::formatInteger(score.sr),
        "-k",
        framework::formatInteger(controlRate(score.sr, score.ksmps)),
    };
    // No quoting applies here, so a blank inside a flag string splits it into separate arguments.
    appendWords(arguments, flagLetters(score), Quoting::None);
    for (const FileOption& option : fileOptions(score)) {
        arguments.emplace_back(option.option);
        // The option letter and the file name are separate arguments.
        arguments.push_back(framework::fileArgument(option.file));
    }
    appendWords(arguments, score.otherOptions, Quoting::DoubleQuotes);
    arguments.push_back(framework::fileArgument(orchestraFile));
    arguments.push_back(framework::fileArgument(scoreFile));
    return arguments;
}

} // namespace morvane::palvero
