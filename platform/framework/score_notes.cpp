/*
 * Scans a score file byte by byte through NoteStatementFinder, reading 16 KiB at a time, and stops
 * at the first note statement.
 */
#include "framework/score_notes.h"

#include "framework/file.h"
#include "framework/file_exception.h"

#include <array>
#include <sys/stat.h>

namespace morvane::framework {

namespace {

// Follows the text a byte at a time, so that a line may span reads.
class NoteStatementFinder
{
public:
    // True once a note statement has begun.
    bool take(char byte)
    {
        // Blanks and tabs leave the line-start state alone, so "  \ti1 0 1" is a note but "x i" or
        // ";i" is not. Only a lowercase i counts.
        switch (byte) {
        case '\n':
            m_atLineStart = true;
            return false;
        case ' ':
        case '\t':
            return false;
        default:
            const bool note = m_atLineStart && byte == 'i';
            m_atLineStart = false;
            return note;
        }
    }

private:
    bool m_atLineStart = true;
};

bool isRegularFile(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

bool scoreFileHasNotes(const std::string& path)
{
    if (!isRegularFile(path)) {
        return true;
    }
    try {
        File file = File::open(path, OpenMode::ReadOnly);
        NoteStatementFinder finder;
        std::array<char, 16384> buffer{};
        while (const std::size_t count = file.read(buffer.data(), buffer.size())) {
            for (std::size_t i = 0; i < count; ++i) {
                if (finder.take(buffer[i])) {
                    return true;
                }
            }
        }
        // Reached at the end of the file with no note, which includes an empty file.
        return false;
    } catch (const FileException&) {
        return true;
    }
}

} // namespace morvane::framework
