#include "score.h"

#include "framework/memory_budget.h"
#include "framework/path_names.h"
#include "framework/ui_services.h"
#include "server_module_instance.h"

#include <atomic>
#include <limits>

namespace morvane::palvero {

namespace {

std::atomic<std::int32_t> createdScores{0};

// What one fresh note takes: the record and its six p-fields on the heap.
constexpr std::uint64_t NoteFootprint = sizeof(CNote) + 2 * CNote::DimensionCount * sizeof(double);

// Grows or shrinks a list to `count` fresh elements; a negative count
// changes nothing, and a count that cannot be held fails as an allocation
// failure before anything changes.
template <class List> void resizeList(List& list, std::int64_t count, std::uint64_t bytesPerElement)
{
    if (count < 0)
        return;
    if (static_cast<std::uint64_t>(count) > list.size())
        framework::reserveMemoryFor(static_cast<std::uint64_t>(count) - list.size(),
                                    bytesPerElement);
    list.resize(static_cast<std::size_t>(count));
}

std::int32_t countOf(std::size_t size)
{
    return size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
               ? std::numeric_limits<std::int32_t>::max()
               : static_cast<std::int32_t>(size);
}

} // namespace

CScore::CScore()
{
    data_.initialize(createdScores.load());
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
    if (data_.outputMidiFilename.empty())
        data_.outputMidiFilename = framework::replaceExtensionAfterFirstDot(data_.filename, "mid");
    return data_.outputMidiFilename;
}

std::string CScore::outputSoundFilename()
{
    if (data_.outputSoundFilename.empty())
        data_.outputSoundFilename =
            framework::replaceExtensionAfterFirstDot(data_.filename, soundFilenameExtension());
    return data_.outputSoundFilename;
}

void CScore::setFilename(std::string value)
{
    data_.filename = std::move(value);
    data_.outputSoundFilename.clear();
    data_.outputMidiFilename.clear();
}

std::int32_t CScore::instrumentCount()
{
    return countOf(data_.instruments.size());
}

void CScore::setInstrumentCount(std::int32_t count)
{
    resizeList(data_.instruments, count, sizeof(CInstrument));
}

std::int32_t CScore::noteCount()
{
    return countOf(data_.notes.size());
}

void CScore::setNoteCount(std::int32_t count)
{
    resizeList(data_.notes, count, NoteFootprint);
}

std::int32_t CScore::inputMidifilePlay()
{
    return framework::uiServices().shellExecute("open", data_.inputMidiFilename);
}

std::int32_t CScore::inputMidifileEdit()
{
    return framework::uiServices().shellExecute("edit", data_.inputMidiFilename);
}

std::int32_t CScore::inputSoundfileEdit()
{
    return framework::uiServices().shellExecute("edit", data_.inputSoundFilename);
}

std::int32_t CScore::inputSoundfilePlay()
{
    return framework::uiServices().shellExecute("open", data_.inputSoundFilename);
}

std::int32_t CScore::shellVerbOnOutputMidi(std::string_view verb)
{
    const std::string name = outputMidiFilename();
    exportFile(name);
    return framework::uiServices().shellExecute(verb, name);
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
    return framework::uiServices().shellExecute("edit", outputSoundFilename());
}

std::int32_t CScore::outputSoundfilePlay()
{
    return framework::uiServices().shellExecute("open", outputSoundFilename());
}

std::string CScore::soundFilenameExtension()
{
    if (data_.soundfileFormat == "W")
        return "wav";
    if (data_.soundfileFormat == "A")
        return "aiff";
    return "raw";
}

void CScore::initialize()
{
    busy_ = 1;
    data_.initialize(createdScores.load());
    busy_ = 0;
}

std::int32_t CScore::noteGet(std::int32_t index, double& instrument, double& start, double& length,
                             double& octave, double& decibels, double& pan)
{
    if (index < 0 || static_cast<std::size_t>(index) >= data_.notes.size())
        return 0;
    const CNote& note = data_.notes[static_cast<std::size_t>(index)];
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
        if (position >= data_.notes.size())
            resizeList(data_.notes, std::int64_t{index} + 1, NoteFootprint);
        data_.notes[position] = CNote(instrument, start, length, octave, decibels, pan);
    }
    return noteCount();
}

std::int32_t CScore::noteAdd(double instrument, double start, double length, double octave,
                             double decibels, double pan)
{
    data_.notes.emplace_back(instrument, start, length, octave, decibels, pan);
    return noteCount();
}

std::string CScore::captionGet()
{
    return "Morvane Palvero " + data_.filename + " " + std::to_string(data_.notes.size()) +
           " notes";
}

std::int32_t CScore::instrumentAdd(std::string name, std::string definition, std::int16_t program)
{
    data_.instruments.push_back({std::move(name), std::move(definition), program});
    return instrumentCount();
}

std::int32_t CScore::instrumentGet(std::int32_t index, std::string& name, std::string& definition,
                                   std::int16_t& program)
{
    if (index < 0 || static_cast<std::size_t>(index) >= data_.instruments.size())
        return 0;
    const CInstrument& instrument = data_.instruments[static_cast<std::size_t>(index)];
    name = instrument.name;
    definition = instrument.definition;
    program = instrument.midiProgram;
    return 1;
}

std::int32_t CScore::instrumentSet(std::int32_t index, std::string name, std::string definition,
                                   std::int16_t program)
{
    if (index < 0 || static_cast<std::size_t>(index) >= data_.instruments.size())
        return 0;
    data_.instruments[static_cast<std::size_t>(index)] = {std::move(name), std::move(definition),
                                                          program};
    return 1;
}

std::int32_t CScore::instrumentNumber(std::string name)
{
    for (std::size_t i = 0; i < data_.instruments.size(); ++i)
        if (data_.instruments[i].name == name)
            return countOf(i);
    return -1;
}

std::string CScore::arrangement(std::int32_t index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= data_.arrangement.size())
        return {};
    return data_.arrangement[static_cast<std::size_t>(index)];
}

void CScore::setArrangement(std::int32_t index, std::string name)
{
    if (index < 0)
        return;
    const auto position = static_cast<std::size_t>(index);
    if (position >= data_.arrangement.size())
        resizeList(data_.arrangement, std::int64_t{index} + 1, sizeof(std::string));
    data_.arrangement[position] = std::move(name);
}

} // namespace morvane::palvero
