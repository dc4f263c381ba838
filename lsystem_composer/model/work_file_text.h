#pragma once

#include "framework/file.h"
#include "work_limits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::brevok {

// Buffered text output to a work file. Lines end with CR LF. It bounds
// what a run writes: a generation may hold at most the limit's text, and
// once the free space on the disk falls below the reserve, writing stops;
// either way with WorkLimitReached, so that a growing generation never fills
// the disk. The file may be replaced by another between two generations,
// once everything is flushed: the writer follows `file`.
class WorkFileWriter
{
public:
    WorkFileWriter(framework::File& file, const WorkLimits& limits);

    // Throws WorkLimitReached when the text would make the generation
    // larger than its limit; then nothing of it is written.
    void write(std::string_view text);
    void endLine() { write("\r\n"); }
    // What is written from now on is a new generation.
    void startGeneration() { m_generationBytes = 0; }
    // Hands everything buffered to the file. Throws FileException, or
    // WorkLimitReached when the disk runs low.
    void flush();
    std::uint64_t bytesWritten() const { return m_bytesWritten; }

private:
    void checkFreeSpace();

    framework::File& m_file;
    std::string m_buffer;
    std::uint64_t m_maximumGenerationBytes;
    std::uint64_t m_minimumFreeDiskBytes;
    std::uint64_t m_diskCheckInterval;
    std::uint64_t m_generationBytes = 0;
    std::uint64_t m_bytesWritten = 0;
    std::uint64_t m_nextDiskCheck = 0;
};

// The words of a text file from its current position on, line after line,
// each line cut by NextWord. A line ends at a line feed, a carriage return
// right before it belonging to the line end; a last line without a line end
// counts as a line. It reads through a buffer of the caller's, which serves
// one reader after another (an empty one is given its size first), so that
// a run of many short generations does not make a new buffer for each.
class WordReader
{
public:
    WordReader(framework::File& file, std::vector<char>& buffer);

    // The next word; false at the end of the file. The word stays valid
    // until the next call.
    bool next(std::string_view& word);

private:
    bool nextLine();
    bool refill();

    framework::File& m_file;
    std::vector<char>& m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    bool m_endOfFile = false;
    // A line that did not fit in what the buffer held.
    std::string m_longLine;
    std::string_view m_line;
};

} // namespace morvane::brevok
