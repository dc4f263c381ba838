#include "console_text.h"

#include <gtest/gtest.h>

namespace morvane::render_window {
namespace {

TEST(ConsoleText, OutputBecomesPlainLines)
{
    const struct
    {
        std::vector<std::string_view> chunks;
        std::vector<std::string> lines;
        std::string current;
    } cases[] = {
        // Csound's colour codes, also when a read ends inside one.
        {{"\x1b[mB  0.000 ..  1.000 T\x1b[", "m  1.000\n"}, {"B  0.000 ..  1.000 T  1.000"}, ""},
        {{"\x1b[1;31merror\x1b[0m: x\r\n"}, {"error: x"}, ""},
        // The heartbeat turns a bar in place.
        {{"\x1b[m|\b\x1b[m/\b-\b"}, {}, ""},
        {{"50%\r75%\r", "100%\ndone"}, {"100%"}, "done"},
        // A window title, a bell and other controls are no text; tabs are.
        {{"\x1b]0;title\x07\tbeep!\a\x01\n", "\x1b]2;t\x1b\\x"}, {"\tbeep!"}, "x"},
        {{"a\n\nb\n"}, {"a", "", "b"}, ""},
    };
    for (const auto& c : cases) {
        ConsoleText text;
        for (const std::string_view chunk : c.chunks)
            text.append(chunk);
        EXPECT_EQ(text.takeCompletedLines(), c.lines) << c.chunks.front();
        EXPECT_EQ(text.currentLine(), c.current) << c.chunks.front();
        EXPECT_TRUE(text.takeCompletedLines().empty());
    }
}

TEST(ConsoleText, AnEndlessLineIsBroken)
{
    ConsoleText text;
    text.append(std::string(ConsoleText::MaximumLineLength * 2 + 5, 'x'));
    const std::vector<std::string> lines = text.takeCompletedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), ConsoleText::MaximumLineLength);
    EXPECT_EQ(text.currentLine().size(), 5u);
}

} // namespace
} // namespace morvane::render_window
