#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "midi/midi_notes.h"
#include "score.h"

#include <cerrno>

// The score's notes to and from a Standard MIDI File.

namespace morvane::palvero {

std::int32_t CScore::importMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    if (path.empty())
        return ENOENT;
    MidiBytes bytes;
    try {
        bytes = readMidiFileBytes(path);
    } catch (const framework::FileException& failure) {
        return errorNumberOf(failure);
    }
    return appendMidiNotes(bytes, m_data.notes) ? 0 : EINVAL;
}

std::int32_t CScore::exportMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    if (path.empty())
        return ENOENT;
    return writeMidiFileBytes(path, encodeMidiFileOfNotes(m_data.notes));
}

} // namespace morvane::palvero
