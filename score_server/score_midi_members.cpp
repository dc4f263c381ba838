#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "score.h"

#include <iterator>

// The score's notes to and from a Standard MIDI File.

namespace morvane::palvero {

using automation::Ref;

std::int32_t CScore::importMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    const Ref<CMidiFile> file = Ref<CMidiFile>::share(new CMidiFile);
    // Read-only, so that importing a missing file does not create it.
    if (const std::int32_t result = file->readFrom(path))
        return result;

    std::vector<CNote> imported;
    std::int32_t track = 0;
    std::int32_t event = 0;
    double instrument = 0.0, start = 0.0, length = 0.0, octave = 0.0, decibels = 0.0;
    while (file->eventIterator(track, event, instrument, start, length, octave, decibels) == 1)
        imported.emplace_back(instrument, start, length, octave, decibels, 0.0);

    // Reserved first, so that the notes are added all together or not at all.
    m_data.notes.reserve(m_data.notes.size() + imported.size());
    m_data.notes.insert(m_data.notes.end(), std::make_move_iterator(imported.begin()),
                        std::make_move_iterator(imported.end()));
    return 0;
}

std::int32_t CScore::exportMidi(std::string path)
{
    const framework::WaitCursor waitCursor;
    const Ref<CMidiFile> file = Ref<CMidiFile>::share(new CMidiFile);
    for (const CNote& note : m_data.notes)
        file->noteAdd(note.instrument(), note.start(), note.length(), note.octave(),
                      note.decibels());
    // Saved whole, so that a failed export leaves no file that Open created.
    return file->writeTo(path);
}

} // namespace morvane::palvero
