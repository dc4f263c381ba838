// Reading and writing the score server's line-based text files.
#pragma once

#include "framework/file_read.h"
#include "framework/file_save.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::palvero {

// The most that a Csound text read from a pipe or a device may hold: a score
// of some 800,000 notes.
inline constexpr std::uint64_t CsoundTextStreamLimit = 32 * framework::kMebibyte;

// The longest line of a Csound text or a text dump: far beyond any statement
// (a function table of more than a million numbers written out), and short
// enough that a file without line ends, such as one of zero bytes, is
// refused after a moment's reading.
inline constexpr std::uint64_t TextLineLimit = 16 * framework::kMebibyte;

// Writes a long text as the whole content of a file, through the framework's
// save, 1 MiB at a time, so that the whole text is never held at once:
// append to text(), call flushWhenFull() after each piece and close() at the
// end. The file takes the new text only at close(); failures are thrown as
// framework::FileException and leave the file as it was.
class TextFileWriter
{
public:
    explicit TextFileWriter(const std::string& path);

    std::string& text() { return m_pending; }
    // Writes the text appended so far once it fills a chunk.
    void flushWhenFull();
    // Writes the rest and puts the text in the file's place.
    void close();

private:
    void flush();

    framework::FileSave m_save;
    std::string m_pending;
};

// Calls readLine with every line of the file at path, without its line end,
// as the framework reads it a piece at a time. Failures, a line longer than
// TextLineLimit among them, are thrown as framework::FileException.
template <class ReadLine> void readTextFileLines(const std::string& path, ReadLine readLine)
{
    framework::FileLines lines(path, CsoundTextStreamLimit, TextLineLimit);
    std::string_view line;
    while (lines.nextLine(line))
        readLine(line);
}

} // namespace morvane::palvero
