#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "midi/midi_notes.h"
#include "score.h"

#include <cerrno>
#include <optional>

// The score's notes to and from a Standard MIDI File.

namespace morvane::palvero {

std::int32_t CScore::importMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    if (path.empty())
        return ENOENT;
    try {
        const std::optional<framework::FileContent> content = readMidiFile(path);
        return content && appendMidiNotes(content->bytes(), m_data.notes) ? 0 : EINVAL;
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

} // namespace morvane::palvero
