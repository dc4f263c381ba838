#include "framework/archive_exception.h"
#include "framework/path_names.h"
#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "midi/midi_notes.h"
#include "score.h"

#include <cerrno>
#include <optional>

// The score's notes to and from a Standard MIDI File.

namespace morvane::palvero {

namespace {

// Appends the notes of the MIDI file at `path`; false, with nothing
// appended, for a file that is not a MIDI file. Throws
// framework::FileException.
bool appendNotesOfMidiFile(const std::string& path, NoteList& notes)
{
    const std::optional<framework::FileContent> content = readMidiFile(path);
    return content && appendMidiNotes(content->bytes(), notes);
}

} // namespace

std::int32_t CScore::importMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    if (path.empty())
        return ENOENT;
    try {
        return appendNotesOfMidiFile(path, m_data.notes) ? 0 : EINVAL;
    } catch (const framework::FileException& failure) {
        return errorNumberOf(failure);
    }
}

std::int32_t CScore::exportMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    if (path.empty())
        return ENOENT;
    return saveMidiFile(path, encodeMidiFileOfNotes(m_data.notes));
}

// The file goes by its full path from the start, so that a failure names it
// so: the output MIDI file's name is mostly relative.
void CScore::importMidiDocument(const std::string& path)
{
    const framework::WaitCursor waitCursor;
    const std::string file = framework::absolutePath(path);
    if (!appendNotesOfMidiFile(file, m_data.notes))
        throw framework::ArchiveException(framework::ArchiveCause::BadIndex, file);
}

void CScore::exportMidiDocument(const std::string& path)
{
    const framework::WaitCursor waitCursor;
    writeMidiFile(framework::absolutePath(path), encodeMidiFileOfNotes(m_data.notes));
}

} // namespace morvane::palvero
