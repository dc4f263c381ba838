/*
 * Keeps a map from integer handles to owned score drivers and forwards each external function to
 * the driver its handle names. guarded and guardedAction do the lookup and return the failure
 * value for an unknown handle. They also turn any thrown exception into the catch-all message box
 * plus the failure value. tlvCreate is the only place that adds a binding and tlvDestroy the only
 * one that removes it; handles come from a counter that skips live ones.
 */
#include "model/score_handle_functions.h"

#include "framework/ui_services.h"

#include <limits>

namespace morvane::tolvane {

using client::CScoreDriver;

namespace {

// Shown on every caught exception, with no detail taken from the exception itself.
void showCatchAllMessage()
{
    framework::uiServices().messageBox(
        ScoreHandleFunctions::CatchAllText, ScoreHandleFunctions::ApplicationTitle,
        framework::MessageBoxButtons::Ok, framework::MessageBoxIcon::None);
}

// Keeps the low 16 bits as a signed value: 128 stays 128, 65535 becomes -1 and 65536 becomes 0.
std::int16_t lowSixteenBits(std::int32_t value)
{
    return static_cast<std::int16_t>(value);
}

// Fields a group needs to become a note; the seventh, homogeneity, is not required.
constexpr std::size_t NoteFields = 6;
// The stride between groups in a score list.
constexpr std::size_t ScoreListGroup = 7;

} // namespace

ScoreHandleFunctions::ScoreHandleFunctions(RegisterServer registerServer)
    : m_registerServer(std::move(registerServer))
{
}

ScoreHandleFunctions::~ScoreHandleFunctions() = default;

// Used by every handle-taking function; 0 and negative handles are never issued, so they always
// give nullptr.
CScoreDriver* ScoreHandleFunctions::binding(std::int32_t handle) const
{
    const auto found = m_bindings.find(handle);
    return found != m_bindings.end() ? found->second.get() : nullptr;
}

// Returns the failure value, with no message, when the handle is unknown. Otherwise it returns the
// value of calls converted to Result, or the failure value plus the message box if anything is
// thrown.
template <class Result, class Calls>
Result ScoreHandleFunctions::guarded(std::int32_t handle, Result failure, Calls calls)
{
    CScoreDriver* score = binding(handle);
    if (score == nullptr)
        return failure;
    try {
        return calls(*score);
    } catch (...) {
        showCatchAllMessage();
        return failure;
    }
}

// The same guard for functions with no answer: an unknown handle does nothing, and a thrown
// exception shows the message.
template <class Calls> void ScoreHandleFunctions::guardedAction(std::int32_t handle, Calls calls)
{
    CScoreDriver* score = binding(handle);
    if (score == nullptr)
        return;
    try {
        calls(*score);
    } catch (...) {
        showCatchAllMessage();
    }
}

std::int32_t ScoreHandleFunctions::newHandle()
{
    // Counts up from the last handle, wrapping from INT32_MAX back to 1, and skips handles still
    // bound; starting from 0, the first handles are 1, 2 and 3.
    do {
        m_lastHandle =
            m_lastHandle == std::numeric_limits<std::int32_t>::max() ? 1 : m_lastHandle + 1;
    } while (m_bindings.contains(m_lastHandle));
    return m_lastHandle;
}

std::int32_t ScoreHandleFunctions::tlvCreate(const std::string& filename)
{
    try {
        const std::optional<automation::HResult> registration = m_registerServer();
        // No registration result (nullopt) goes on to creation; a result other than Ok gives 0
        // without a message.
        if (registration && *registration != automation::hresult::Ok)
            return 0;
        auto score = std::make_unique<CScoreDriver>();
        // The driver reports a failed createScore itself and the unique_ptr frees it; no handle is
        // taken.
        if (!score->createScore()) {
            score->reportCreationFailure(ApplicationTitle);
            return 0;
        }
        // If setFilename throws, the catch below gives 0 and the unbound score is freed.
        score->setFilename(filename);
        const std::int32_t handle = newHandle();
        m_bindings.emplace(handle, std::move(score));
        return handle;
    } catch (...) {
        showCatchAllMessage();
        return 0;
    }
}

std::int32_t ScoreHandleFunctions::tlvDoModal(std::int32_t handle)
{
    // doModal's result is passed back as is; -1 also means an unknown handle or a thrown
    // exception.
    return guarded(handle, -1, [](CScoreDriver& score) { return score.doModal(); });
}

std::int32_t ScoreHandleFunctions::tlvDestroy(std::int32_t handle)
{
    // Looked up directly instead of through guarded, because the binding has to be taken out of
    // the map.
    const auto found = m_bindings.find(handle);
    if (found == m_bindings.end())
        return -1;
    std::unique_ptr<CScoreDriver> score = std::move(found->second);
    // Erased before release, so the handle is gone even when release throws and -1 is returned.
    m_bindings.erase(found);
    try {
        score->release();
        score.reset();
        return 0;
    } catch (...) {
        showCatchAllMessage();
        return -1;
    }
}

double ScoreHandleFunctions::tlvGetDivisionsPerOctave(std::int32_t handle)
{
    // The failure value is -1.0 because this row's answer is a Real.
    return guarded(handle, -1.0, [](CScoreDriver& score) { return score.getDivisionsPerOctave(); });
}

void ScoreHandleFunctions::tlvSetDivisionsPerOctave(std::int32_t handle, double divisions)
{
    guardedAction(handle, [&](CScoreDriver& score) { score.setDivisionsPerOctave(divisions); });
}

std::int32_t ScoreHandleFunctions::tlvGetUseEqualTemperament(std::int32_t handle)
{
    return guarded(handle, -1, [](CScoreDriver& score) {
        // Any true value becomes exactly 1.
        return score.getUseEqualTemperament() ? std::int32_t{1} : std::int32_t{0};
    });
}

void ScoreHandleFunctions::tlvSetUseEqualTemperament(std::int32_t handle, std::int32_t use)
{
    guardedAction(handle, [&](CScoreDriver& score) { score.setUseEqualTemperament(use != 0); });
}

void ScoreHandleFunctions::tlvSetFilename(std::int32_t handle, const std::string& filename)
{
    guardedAction(handle, [&](CScoreDriver& score) { score.setFilename(filename); });
}

std::int32_t ScoreHandleFunctions::tlvGetInstrumentCount(std::int32_t handle)
{
    return guarded(handle, -1, [](CScoreDriver& score) { return score.getInstrumentCount(); });
}

void ScoreHandleFunctions::tlvSetInstrumentCount(std::int32_t handle, std::int32_t count)
{
    guardedAction(handle, [&](CScoreDriver& score) { score.setInstrumentCount(count); });
}

std::int32_t ScoreHandleFunctions::tlvGetNoteCount(std::int32_t handle)
{
    return guarded(handle, -1, [](CScoreDriver& score) { return score.getNoteCount(); });
}

std::int32_t ScoreHandleFunctions::tlvSetNoteCount(std::int32_t handle, std::int32_t count)
{
    // The setter returns nothing, so 0 marks success and -1 marks an unknown handle or an
    // exception.
    return guarded(handle, -1, [&](CScoreDriver& score) {
        score.setNoteCount(count);
        return std::int32_t{0};
    });
}

void ScoreHandleFunctions::tlvInitialize(std::int32_t handle)
{
    guardedAction(handle, [](CScoreDriver& score) { score.initialize(); });
}

std::int32_t ScoreHandleFunctions::tlvOutputSoundfileMix(std::int32_t handle)
{
    return guarded(handle, -1, [](CScoreDriver& score) { return score.outputSoundfileMix(); });
}

std::int32_t ScoreHandleFunctions::tlvSave(std::int32_t handle, const std::string& filename)
{
    return guarded(handle, -1, [&](CScoreDriver& score) { return score.exportFile(filename); });
}

std::int32_t ScoreHandleFunctions::tlvImport(std::int32_t handle, const std::string& filename)
{
    return guarded(handle, -1, [&](CScoreDriver& score) { return score.importFile(filename); });
}

void ScoreHandleFunctions::tlvScaleFindActual(std::int32_t handle)
{
    guardedAction(handle, [](CScoreDriver& score) { score.scaleFindActual(); });
}

void ScoreHandleFunctions::tlvScaleActualToTarget(std::int32_t handle)
{
    guardedAction(handle, [](CScoreDriver& score) { score.scaleActualToTarget(); });
}

void ScoreHandleFunctions::tlvScaleTargetToActual(std::int32_t handle)
{
    guardedAction(handle, [](CScoreDriver& score) { score.scaleTargetToActual(); });
}

std::int32_t ScoreHandleFunctions::tlvSetNote(std::int32_t handle, std::int32_t subscript,
                                              double instrument, double start, double length,
                                              double octave, double decibels, double pan,
                                              double /*homogeneity*/)
{
    // Homogeneity is dropped; the subscript and the other six fields go to noteSet.
    return guarded(handle, -1, [&](CScoreDriver& score) {
        return score.noteSet(subscript, instrument, start, length, octave, decibels, pan);
    });
}

std::int32_t ScoreHandleFunctions::tlvAddNote(std::int32_t handle, double instrument, double start,
                                              double length, double octave, double decibels,
                                              double pan, double /*homogeneity*/)
{
    return guarded(handle, -1, [&](CScoreDriver& score) {
        return score.noteAdd(instrument, start, length, octave, decibels, pan);
    });
}

std::int32_t ScoreHandleFunctions::tlvExportArrangement(std::int32_t handle,
                                                        const std::string& filename)
{
    return guarded(handle, -1,
                   [&](CScoreDriver& score) { return score.exportArrangement(filename); });
}

std::int32_t ScoreHandleFunctions::tlvSetArrangement(std::int32_t handle,
                                                     std::int32_t instrumentNumber,
                                                     const std::string& instrumentName)
{
    return guarded(handle, -1, [&](CScoreDriver& score) {
        score.setArrangement(instrumentNumber, instrumentName);
        return std::int32_t{0};
    });
}

std::int32_t ScoreHandleFunctions::tlvAddInstrument(std::int32_t handle, const std::string& name,
                                                    const std::string& definition,
                                                    std::int32_t midiProgram)
{
    return guarded(handle, -1, [&](CScoreDriver& score) {
        return score.instrumentAdd(name, definition, lowSixteenBits(midiProgram));
    });
}

std::int32_t ScoreHandleFunctions::tlvSetInstrument(std::int32_t handle,
                                                    std::int32_t instrumentNumber,
                                                    const std::string& name,
                                                    const std::string& definition,
                                                    std::int32_t midiProgram)
{
    return guarded(handle, -1, [&](CScoreDriver& score) {
        return score.instrumentSet(instrumentNumber, name, definition, lowSixteenBits(midiProgram));
    });
}

std::int32_t ScoreHandleFunctions::tlvImportFunctions(std::int32_t handle,
                                                      const std::string& filename)
{
    return guarded(handle, -1,
                   [&](CScoreDriver& score) { return score.importFunctions(filename); });
}

std::int32_t ScoreHandleFunctions::tlvOpen(std::int32_t handle, const std::string& filename)
{
    return guarded(handle, -1, [&](CScoreDriver& score) { return score.open(filename); });
}

void ScoreHandleFunctions::addScoreList(CScoreDriver& score, std::span<const double> scoreList)
{
    // Example: 13 reals give two notes, from positions 0 and 7, the second group lacking
    // homogeneity. 12 reals give one note, since 7 + 6 exceeds 12, and fewer than 6 give none.
    for (std::size_t i = 0; i + NoteFields <= scoreList.size(); i += ScoreListGroup) {
        const double* note = scoreList.data() + i;
        // The result of each noteAdd is discarded.
        score.noteAdd(note[0], note[1], note[2], note[3], note[4], note[5]);
    }
}

std::int32_t ScoreHandleFunctions::tlvSetScoreList(std::int32_t handle,
                                                   std::span<const double> scoreList)
{
    return guarded(handle, -1, [&](CScoreDriver& score) {
        score.setNoteCount(0);
        addScoreList(score, scoreList);
        return std::int32_t{0};
    });
}

std::int32_t ScoreHandleFunctions::tlvAddScoreList(std::int32_t handle,
                                                   std::span<const double> scoreList)
{
    // Appends after the existing notes; the answer is 0 whenever the handle is known and nothing
    // is thrown.
    return guarded(handle, -1, [&](CScoreDriver& score) {
        addScoreList(score, scoreList);
        return std::int32_t{0};
    });
}

} // namespace morvane::tolvane
