#include "brevok_test_support.h"
#include "framework/file.h"
#include "word_splitting.h"
#include "work_file_text.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::brevok;

namespace {

// Every word NextWord cuts from the line, in order.
std::vector<std::string> splitLine(std::string line)
{
    std::vector<std::string> words;
    std::string word;
    while (NextWord(line, word))
        words.push_back(word);
    EXPECT_TRUE(word.empty());
    EXPECT_TRUE(line.empty());
    return words;
}

// The words of a file, read through `buffer`.
std::vector<std::string> wordsOfFile(const std::string& path, std::vector<char>& buffer)
{
    framework::File file = framework::File::open(path, framework::OpenMode::ReadOnly);
    WordReader reader(file, buffer);
    std::vector<std::string> words;
    std::string_view word;
    while (reader.next(word))
        words.emplace_back(word);
    return words;
}

using Words = std::vector<std::string>;

} // namespace

TEST(NextWord, CutsWordsAtBlanksOnly)
{
    const struct
    {
        std::string line;
        Words words;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"n +s1 a", {"n", "+s1", "a"}},
        // A line that begins with a blank gives an empty first word.
        {" a", {"", "a"}},
        {" ", {""}},
        // Tabs belong to words; white space after a separating blank is skipped.
        {"a\tb", {"a\tb"}},
        {"a \t  b", {"a", "b"}},
        {"\ta", {"\ta"}},
        {"a \r\n\v\fb", {"a", "b"}},
        // Trailing blanks end the line without another word.
        {"a   ", {"a"}},
        {"a\t", {"a\t"}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(splitLine(line), words) << '"' << line << '"';
}

TEST(NextWord, LeavesTheRestOfTheLineInPlace)
{
    std::string line = "ab  cd ef";
    std::string word;
    ASSERT_TRUE(NextWord(line, word));
    EXPECT_EQ(word, "ab");
    EXPECT_EQ(line, "cd ef");
}

TEST(WordReader, ReadsTheWordsOfEveryLine)
{
    const test_support::WorkingDirectory directory;
    const struct
    {
        std::string text;
        Words words;
    } cases[] = {
        {"", {}},
        // A last line without a line end counts; CR LF and LF both end lines.
        {"a", {"a"}},
        {"a b\r\nc\r\n", {"a", "b", "c"}},
        {"a\nb", {"a", "b"}},
        // Empty lines give no words, a line that begins with a blank an empty one.
        {"\r\n\r\na\r\n\r\n", {"a"}},
        {" a\r\n", {"", "a"}},
        // A carriage return belongs to the line end only right before the line feed.
        {"a\rb\r\n", {"a\rb"}},
        {"a \r\n", {"a"}},
    };
    // One buffer serves every reader, as it serves every generation of a run.
    std::vector<char> buffer;
    for (const auto& [text, words] : cases) {
        test_support::writeFile("words", text);
        EXPECT_EQ(wordsOfFile("words", buffer), words) << '"' << text << '"';
    }
}

// Lines and words longer than the reader's buffer come out whole.
TEST(WordReader, ReadsLinesLongerThanItsBuffer)
{
    const test_support::WorkingDirectory directory;
    const std::string longWord(3'000'000, 'w');
    test_support::writeFile("words", "x " + longWord + " y\r\n" + longWord + "\r\nz");
    std::vector<char> buffer;
    EXPECT_EQ(wordsOfFile("words", buffer), (Words{"x", longWord, "y", longWord, "z"}));
}
