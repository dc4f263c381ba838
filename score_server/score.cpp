/*
 * Implements the score object's plain members over its ScoreData: file-name properties, list
 * sizes, note and instrument access by index, arrangement slots and shell verbs on the score's
 * files. A process-wide counter of created scores is passed to each new score's data, and
 * initialize passes it again while the score is marked busy. Lists grown by a count or an index go
 * through resizeList, which asks the memory budget for the added elements before resizing. Output
 * MIDI play and edit write the MIDI file before handing its name to the shell.
 */
#include "score.h"

#include "application_title.h"
#include "framework/memory_budget.h"
#include "framework/ui_services.h"
#include "model/derived_file_names.h"
#include "server_module_instance.h"

#include <atomic>
#include <limits>

namespace morvane::palvero {

namespace {

// The constructor reads this before incrementing it, so the first score initializes its data with
// 0 and the second with 1, while initialize() passes the current total rather than the score's own
// number.
std::atomic<std::int32_t> createdScores{0};

// What one fresh note takes: its six p-fields live in the record.
constexpr std::uint64_t NoteFootprint = sizeof(CNote);

// Grows or shrinks a list to `count` fresh elements; a negative count
// changes nothing, and a count that cannot be held fails as an allocation
// failure before anything changes.
template <class List> void resizeList(List& list, std::int64_t count, std::uint64_t bytesPerElement)
{
    if (count < 0)
        return;
    // Only growth asks the budget, for the added elements alone: 10 elements resized to 15 reserve
    // 5 of bytesPerElement, and shrinking reserves nothing.
    if (static_cast<std::uint64_t>(count) > list.size())
        framework::reserveMemoryFor(static_cast<std::uint64_t>(count) - list.size(),
                                    bytesPerElement);
    list.resize(static_cast<std::size_t>(count));
}

// Clamps sizes above the int32 maximum to that maximum, so a count handed to automation never
// wraps negative.
std::int32_t countOf(std::size_t size)
{
    return size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(size);
}

} // namespace

CScore::CScore()
{
    // Runs before the increment below, which sets the number seen by the next score.
    m_data.initialize(createdScores.load());
    // Paired with objectDestroyed in the destructor.
    palveroModule().objectCreated();
    ++createdScores;
}

CScore::~CScore()
{
    palveroModule().objectDestroyed();
}

std::int32_t CScore::createdScoreCount()
{
    return createdScores.load();
}

std::string CScore::outputMidiFilename()
{
    // The derived name is stored, so it stays after later changes to the format or file name until
    // something empties it again.
    if (m_data.outputMidiFilename.empty())
        m_data.outputMidiFilename = derivedFileName(m_data.filename, "mid");
    return m_data.outputMidiFilename;
}

std::string CScore::outputSoundFilename()
{
    if (m_data.outputSoundFilename.empty())
        m_data.outputSoundFilename = derivedFileName(m_data.filename, soundFilenameExtension());
    return m_data.outputSoundFilename;
}

void CScore::setFilename(std::string value)
{
    // Goes through ScoreData::rename rather than assigning filename alone.
    m_data.rename(std::move(value));
}

bool CScore::isUnnamed() const
{
    return isDefaultScoreFilename(m_data.filename);
}

std::int32_t CScore::instrumentCount()
{
    return countOf(m_data.instruments.size());
}

void CScore::setInstrumentCount(std::int32_t count)
{
    // An int32 count always fits the int64 parameter; a negative count leaves the list unchanged.
    resizeList(m_data.instruments, count, sizeof(CInstrument));
}

std::int32_t CScore::noteCount()
{
    return countOf(m_data.notes.size());
}

void CScore::setNoteCount(std::int32_t count)
{
    resizeList(m_data.notes, count, NoteFootprint);
}

std::int32_t CScore::inputMidifilePlay()
{
    // The input members hand the stored name to the shell as it stands, without writing anything,
    // and return the shell's result.
    return framework::uiServices().shellExecute("open", m_data.inputMidiFilename, ApplicationTitle);
}

std::int32_t CScore::inputMidifileEdit()
{
    return framework::uiServices().shellExecute("edit", m_data.inputMidiFilename, ApplicationTitle);
}

std::int32_t CScore::inputSoundfileEdit()
{
    return framework::uiServices().shellExecute("edit", m_data.inputSoundFilename,
                                                ApplicationTitle);
}

std::int32_t CScore::inputSoundfilePlay()
{
    return framework::uiServices().shellExecute("open", m_data.inputSoundFilename,
                                                ApplicationTitle);
}

std::int32_t CScore::shellVerbOnOutputMidi(std::string_view verb)
{
    // The name is taken once, so the write and the shell act on the same file.
    const std::string name = outputMidiFilename();
    // exportFile chooses the writer by the name's file type, and its result is not checked before
    // the shell call.
    exportFile(name);
    return framework::uiServices().shellExecute(verb, name, ApplicationTitle);
}

std::int32_t CScore::outputMidiDocumentVerb(std::string_view verb)
{
    // exportMidiDocument reports a failure by throwing, so the shell call is reached only after a
    // completed write.
    const std::string name = outputMidiFilename();
    exportMidiDocument(name);
    return framework::uiServices().shellExecute(verb, name, ApplicationTitle);
}

std::int32_t CScore::outputMidifileEdit()
{
    return shellVerbOnOutputMidi("edit");
}

std::int32_t CScore::outputMidifilePlay()
{
    return shellVerbOnOutputMidi("open");
}

std::int32_t CScore::outputSoundfileEdit()
{
    // Nothing is rendered here: the shell gets the derived or set name, whatever that file holds.
    return framework::uiServices().shellExecute("edit", outputSoundFilename(), ApplicationTitle);
}

std::int32_t CScore::outputSoundfilePlay()
{
    return framework::uiServices().shellExecute("open", outputSoundFilename(), ApplicationTitle);
}

std::string CScore::soundFilenameExtension()
{
    // "W" gives wav, "A" gives aiff, and any other value, empty included, gives raw.
    if (m_data.soundfileFormat == "W")
        return "wav";
    if (m_data.soundfileFormat == "A")
        return "aiff";
    return "raw";
}

void CScore::initialize()
{
    // The busy flag keeps the display from drawing while the data is reset.
    m_busy = 1;
    m_data.initialize(createdScores.load());
    m_busy = 0;
}

std::int32_t CScore::noteGet(std::int32_t index, double& instrument, double& start, double& length,
                             double& octave, double& decibels, double& pan)
{
    // Out of range gives 0 and leaves every output unchanged.
    if (index < 0 || static_cast<std::size_t>(index) >= m_data.notes.size())
        return 0;
    const CNote& note = m_data.notes[static_cast<std::size_t>(index)];
    instrument = note.instrument();
    start = note.start();
    length = note.length();
    octave = note.octave();
    decibels = note.decibels();
    pan = note.pan();
    return 1;
}

std::int32_t CScore::noteSet(std::int32_t index, double instrument, double start, double length,
                             double octave, double decibels, double pan)
{
    if (index >= 0) {
        const auto position = static_cast<std::size_t>(index);
        // Grows to index + 1, the sum taken in 64 bits so the maximum index cannot overflow: 3
        // notes and index 7 give 8 notes, 3 to 6 fresh and 7 set below.
        if (position >= m_data.notes.size())
            resizeList(m_data.notes, std::int64_t{index} + 1, NoteFootprint);
        m_data.notes[position] = CNote(instrument, start, length, octave, decibels, pan);
    }
    return noteCount();
}

std::int32_t CScore::noteAdd(double instrument, double start, double length, double octave,
                             double decibels, double pan)
{
    // Appends without asking the memory budget, and returns the new count.
    m_data.notes.emplace_back(instrument, start, length, octave, decibels, pan);
    return noteCount();
}

std::string CScore::captionGet()
{
    // The fixed title, the file name and the note count: a score of 12 notes ends in "12 notes".
    return "Morvane Palvero " + m_data.filename + " " + std::to_string(m_data.notes.size()) +
           " notes";
}

std::int32_t CScore::instrumentAdd(std::string name, std::string definition, std::int16_t program)
{
    // Names are not checked for duplicates; instrumentNumber finds the first.
    m_data.instruments.push_back({std::move(name), std::move(definition), program});
    return instrumentCount();
}

std::int32_t CScore::instrumentGet(std::int32_t index, std::string& name, std::string& definition,
                                   std::int16_t& program)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_data.instruments.size())
        return 0;
    const CInstrument& instrument = m_data.instruments[static_cast<std::size_t>(index)];
    name = instrument.name;
    definition = instrument.definition;
    program = instrument.midiProgram;
    return 1;
}

std::int32_t CScore::instrumentSet(std::int32_t index, std::string name, std::string definition,
                                   std::int16_t program)
{
    // Unlike noteSet and setArrangement, an index past the end is refused rather than grown to.
    if (index < 0 || static_cast<std::size_t>(index) >= m_data.instruments.size())
        return 0;
    m_data.instruments[static_cast<std::size_t>(index)] = {std::move(name), std::move(definition),
                                                           program};
    return 1;
}

std::int32_t CScore::instrumentNumber(std::string name)
{
    // Linear search with an exact, case-sensitive comparison; the first match wins and none gives
    // -1.
    for (std::size_t i = 0; i < m_data.instruments.size(); ++i)
        if (m_data.instruments[i].name == name)
            return countOf(i);
    return -1;
}

std::string CScore::arrangement(std::int32_t index)
{
    // An index out of range gives an empty string, the same as an empty slot.
    if (index < 0 || static_cast<std::size_t>(index) >= m_data.arrangement.size())
        return {};
    return m_data.arrangement[static_cast<std::size_t>(index)];
}

void CScore::setArrangement(std::int32_t index, std::string name)
{
    if (index < 0)
        return;
    const auto position = static_cast<std::size_t>(index);
    // Grows to index + 1 slots: an empty arrangement set at index 2 holds two empty names, then
    // the given one.
    if (position >= m_data.arrangement.size())
        resizeList(m_data.arrangement, std::int64_t{index} + 1, sizeof(std::string));
    m_data.arrangement[position] = std::move(name);
}

} // namespace morvane::palvero
