#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "score.h"

// The score's notes to and from a Standard MIDI File.

namespace morvane::palvero {

using automation::Ref;

std::int32_t CScore::importMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    const Ref<CMidiFile> file = Ref<CMidiFile>::share(new CMidiFile);
    if (const std::int32_t result = file->open(std::move(path)))
        return result;
    if (const std::int32_t result = file->read())
        return result;
    if (const std::int32_t result = file->close())
        return result;

    NoteList imported;
    std::int32_t track = 0;
    std::int32_t event = 0;
    double instrument = 0.0, start = 0.0, length = 0.0, octave = 0.0, decibels = 0.0;
    while (file->eventIterator(track, event, instrument, start, length, octave, decibels) == 1)
        imported.emplace_back(instrument, start, length, octave, decibels, 0.0);

    // Added all together or not at all.
    m_data.notes.append(std::move(imported));
    return 0;
}

std::int32_t CScore::exportMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    const Ref<CMidiFile> file = Ref<CMidiFile>::share(new CMidiFile);
    for (const CNote& note : m_data.notes)
        file->noteAdd(note.instrument(), note.start(), note.length(), note.octave(),
                      note.decibels());
    if (const std::int32_t result = file->open(std::move(path)))
        return result;
    if (const std::int32_t result = file->write())
        return result;
    return file->close();
}

} // namespace morvane::palvero
