// A program's console output as plain text: lines without the terminal's
// colour and cursor codes, with backspaces and carriage returns applied as
// a terminal would apply them to the line being written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane::render_window {

class ConsoleText
{
public:
    // A line longer than this is broken, so that output without line ends
    // cannot grow one line without bound.
    static constexpr std::size_t MaximumLineLength = 16384;

    // Takes the next bytes of output; a code or line may continue in the
    // next bytes.
    void append(std::string_view bytes);

    // The lines completed since the last call, oldest first.
    std::vector<std::string> takeCompletedLines();

    // The line being written, not yet ended.
    const std::string& currentLine() const { return m_currentLine; }

private:
    enum class State
    {
        Text,
        Escape,           // after ESC
        ControlSequence,  // after ESC [
        OperatingCommand, // after ESC ], up to BEL or ESC backslash
        CommandEscape,    // ESC inside an operating command
    };

    void takeTextByte(char byte);
    void completeLine();

    State m_state = State::Text;
    // A carriage return was taken: the next text starts the line again.
    bool m_returnPending = false;
    std::string m_currentLine;
    std::vector<std::string> m_completedLines;
};

} // namespace morvane::render_window
