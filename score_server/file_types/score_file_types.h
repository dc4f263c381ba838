// The kinds of file that a score is read from and written to, told by the
// extension of the file's name in any case. The score object chooses its
// reader and writer by them, and its clients tell their users of a file that
// is of none of them.
#pragma once

#include <string>
#include <string_view>

namespace morvane::palvero {

enum class ScoreFileType
{
    Archive,
    CsoundScore,
    CsoundOrchestra,
    Midi,
    NumberTable,
    TextDump,
    Other,
};

ScoreFileType scoreFileTypeOf(std::string_view path);

// Whether a score is read from a file of this type: a number table is only written.
bool isReadScoreFileType(ScoreFileType type);
bool isWrittenScoreFileType(ScoreFileType type);

// Fail as a framework::FileException that tells the user so when no reader,
// or no writer, knows the type of the file at path.
void requireReadScoreFileType(const std::string& path);
void requireWrittenScoreFileType(const std::string& path);

// What the user is told, with the file's name in place of %1, when nothing
// was read from or written to a file because no reader or writer knows its
// type.
inline constexpr std::string_view UnreadTypeMessage =
    "Nothing was read from %1: Palvero reads Morvane scores (.osc), Csound scores (.sco) and "
    "orchestras (.orc), Midifiles (.mid) and text dumps (.mvl), each told by the end of its "
    "name.";
inline constexpr std::string_view UnwrittenTypeMessage =
    "Nothing was written to %1: Palvero writes Morvane scores (.osc), Csound scores (.sco) and "
    "orchestras (.orc), Midifiles (.mid), data (.dat) and text dumps (.mvl), each told by the "
    "end of its name.";

} // namespace morvane::palvero
