#include "framework/csound_sound_file.h"

#include <cstdlib>
#include <string_view>

namespace morvane::framework {

namespace {

// Letters of Csound's short options that take a value: the rest of their
// word, or the next argument when the word ends with them.
constexpr std::string_view LettersWithValue = "oibBrkLMFxjmtU";
constexpr std::string_view LongOutputOption = "--output=";

struct OutputChoice
{
    std::string name;
    // The extension of the default name, from the last format letter.
    std::string_view defaultName = "test.wav";
};

// Reads one group of letters, "-WHRo" or "-oNAME"; returns how many
// arguments it took (2 when its value is the next one).
std::size_t readLetters(const std::vector<std::string>& arguments, std::size_t index,
                        OutputChoice& choice)
{
    const std::string& word = arguments[index];
    for (std::size_t letter = 1; letter < word.size(); ++letter) {
        const char c = word[letter];
        if (c == 'W')
            choice.defaultName = "test.wav";
        else if (c == 'A')
            choice.defaultName = "test.aif";
        else if (c == 'h')
            choice.defaultName = "test";
        else if (c == '+')
            return 1;
        if (LettersWithValue.find(c) == std::string_view::npos)
            continue;
        const bool valueFollows = letter + 1 == word.size();
        const bool hasNext = index + 1 < arguments.size();
        if (c == 'o') {
            if (!valueFollows)
                choice.name = word.substr(letter + 1);
            else if (hasNext)
                choice.name = arguments[index + 1];
        }
        return valueFollows && hasNext ? 2 : 1;
    }
    return 1;
}

std::string inSoundFileDirectory(const std::string& name)
{
    const char* directory = std::getenv("SFDIR");
    if (name.empty() || name.front() == '/' || directory == nullptr || *directory == '\0')
        return name;
    std::string path = directory;
    if (path.back() != '/')
        path += '/';
    return path + name;
}

} // namespace

std::string csoundSoundFile(const std::vector<std::string>& arguments, const std::string& named)
{
    OutputChoice choice;
    std::size_t index = 1;
    while (index < arguments.size()) {
        const std::string& word = arguments[index];
        if (word.starts_with(LongOutputOption)) {
            choice.name = word.substr(LongOutputOption.size());
            ++index;
        } else if (word.size() > 1 && word[0] == '-' && word[1] != '-') {
            index += readLetters(arguments, index, choice);
        } else {
            ++index;
        }
    }
    if (!named.empty())
        choice.name = named;
    return inSoundFileDirectory(choice.name.empty() ? std::string(choice.defaultName)
                                                    : choice.name);
}

} // namespace morvane::framework
