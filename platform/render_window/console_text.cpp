/*
 * Turns a program's raw console output into plain lines. A state machine, kept in m_state between
 * append calls, drops terminal escape sequences even when one is split across calls. Text bytes
 * update the current line, applying carriage return and backspace. A line completes at a newline
 * or at MaximumLineLength and is collected until takeCompletedLines hands the batch over.
 */
#include "console_text.h"

#include <utility>

namespace morvane::render_window {

namespace {

constexpr char EscapeByte = '\x1b';
constexpr char BellByte = '\a';

bool endsControlSequence(char byte)
{
    return byte >= '@' && byte <= '~';
}

// Intermediate bytes of a short escape sequence ("ESC ( B").
bool isIntermediate(char byte)
{
    return byte >= ' ' && byte <= '/';
}

} // namespace

void ConsoleText::append(std::string_view bytes)
{
    for (const char byte : bytes) {
        switch (m_state) {
        case State::Text:
            takeTextByte(byte);
            break;
        case State::Escape:
            // '[' opens a control sequence and ']' opens an operating command. Intermediate bytes
            // keep waiting, and any other byte ends a short sequence and is dropped with it.
            if (byte == '[')
                m_state = State::ControlSequence;
            else if (byte == ']')
                m_state = State::OperatingCommand;
            else if (!isIntermediate(byte))
                m_state = State::Text;
            break;
        case State::ControlSequence:
            // Example: in "ESC [ 3 1 m", the 'm' is in '@'..'~' and ends the sequence.
            if (endsControlSequence(byte))
                m_state = State::Text;
            break;
        case State::OperatingCommand:
            if (byte == BellByte)
                m_state = State::Text;
            else if (byte == EscapeByte)
                m_state = State::CommandEscape;
            break;
        case State::CommandEscape:
            // Only ESC followed by a backslash ends the command. Any other byte returns to the
            // command body and is dropped with that ESC.
            m_state = byte == '\\' ? State::Text : State::OperatingCommand;
            break;
        }
    }
}

void ConsoleText::takeTextByte(char byte)
{
    switch (byte) {
    case EscapeByte:
        m_state = State::Escape;
        return;
    case '\n':
        completeLine();
        return;
    case '\r':
        // Clearing waits for the next printable byte, so "abc\r\n" still completes "abc".
        m_returnPending = true;
        return;
    case '\b':
        // A backspace after a carriage return is ignored, because the line will be replaced
        // anyway.
        if (!m_currentLine.empty() && !m_returnPending)
            m_currentLine.pop_back();
        return;
    default:
        break;
    }
    const auto unsignedByte = static_cast<unsigned char>(byte);
    // Other control bytes and DEL are dropped, and a tab is kept.
    if ((unsignedByte < 0x20 && byte != '\t') || unsignedByte == 0x7F)
        return;
    if (m_returnPending) {
        m_currentLine.clear();
        m_returnPending = false;
    }
    m_currentLine += byte;
    // Example: 16384 characters without a newline complete a line, and the next byte starts a new
    // empty line.
    if (m_currentLine.size() >= MaximumLineLength)
        completeLine();
}

void ConsoleText::completeLine()
{
    // std::exchange leaves the current line empty for the next text.
    m_completedLines.push_back(std::exchange(m_currentLine, {}));
    m_returnPending = false;
}

std::vector<std::string> ConsoleText::takeCompletedLines()
{
    return std::exchange(m_completedLines, {});
}

} // namespace morvane::render_window
