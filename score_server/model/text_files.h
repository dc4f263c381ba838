// Reading and writing the score server's line-based text files.
#pragma once

#include "framework/file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::palvero {

// Writes text as raw bytes to a file that is created, or emptied when it
// exists. What was written before a failure stays in the file; failures are
// thrown as framework::FileException.
void writeTextFile(const std::string& path, std::string_view text);

// Writes a long text to a file that is created, or emptied when it exists, a
// piece at a time, so that the whole text is never held at once: append to
// text(), call flushWhenFull() after each piece and close() at the end.
// Failures are thrown as framework::FileException.
class TextFileWriter
{
public:
    explicit TextFileWriter(const std::string& path);

    std::string& text() { return m_pending; }
    // Writes the text appended so far once it fills a chunk.
    void flushWhenFull();
    // Writes the rest and closes the file.
    void close();

private:
    void flush();

    framework::File m_file;
    std::string m_pending;
};

// Hands out the lines of a file opened for reading only, each without its
// line end (LF or CR LF). Lines may be of any length; the buffer grows only
// as far as the longest line needs. Failures are thrown as
// framework::FileException.
class TextLineReader
{
public:
    explicit TextLineReader(const std::string& path);

    // The next line, valid until the next call; false at the end of the file.
    bool nextLine(std::string_view& line);
    // The size of the file when it was opened.
    std::int64_t fileSize() const { return m_file.size(); }

private:
    // Reads more of the file behind what is buffered; false at its end.
    bool fill();

    framework::File m_file;
    std::string m_buffer;
    std::size_t m_lineStart = 0;
    std::size_t m_bufferEnd = 0;
    bool m_atEnd = false;
};

} // namespace morvane::palvero
