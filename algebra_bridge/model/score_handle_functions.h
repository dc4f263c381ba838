// The functions behind the bridge's external functions: each score the host
// creates is a binding to its own score object, named by a score handle.
//
// Every function but tlvCreate takes a handle first. A handle that names no
// live score gives the function's failure value at once and silently: -1,
// -1.0 for tlvGetDivisionsPerOctave, nothing for the functions without an
// answer. Any failure while a function calls its score is caught: the
// message "Unidentified exception in Tolvane..." and the failure value;
// what the score did before the failure stays done.
#pragma once

#include "automation/result_codes.h"
#include "score_driver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace morvane::tolvane {

class ScoreHandleFunctions
{
public:
    static constexpr const char* ApplicationTitle = "Tolvane";
    static constexpr const char* CatchAllText = "Unidentified exception in Tolvane...";

    // Registers the score server before each creation; nothing when its
    // library cannot be loaded.
    using RegisterServer = std::function<std::optional<automation::HResult>()>;

    explicit ScoreHandleFunctions(
        RegisterServer registerServer = RegisterServer(&client::CScoreDriver::registerScoreServer));
    // Releases the scores still live.
    ~ScoreHandleFunctions();

    ScoreHandleFunctions(const ScoreHandleFunctions&) = delete;
    ScoreHandleFunctions& operator=(const ScoreHandleFunctions&) = delete;

    // A new score named `filename`, and its handle; 0 when no score was made.
    std::int32_t tlvCreate(const std::string& filename);
    std::int32_t tlvDoModal(std::int32_t handle);
    // 0 once the score is released; the handle names nothing afterwards.
    std::int32_t tlvDestroy(std::int32_t handle);
    double tlvGetDivisionsPerOctave(std::int32_t handle);
    void tlvSetDivisionsPerOctave(std::int32_t handle, double divisions);
    // 1 when on, 0 when off.
    std::int32_t tlvGetUseEqualTemperament(std::int32_t handle);
    // Any value but 0 switches it on.
    void tlvSetUseEqualTemperament(std::int32_t handle, std::int32_t use);
    void tlvSetFilename(std::int32_t handle, const std::string& filename);
    std::int32_t tlvGetInstrumentCount(std::int32_t handle);
    void tlvSetInstrumentCount(std::int32_t handle, std::int32_t count);
    std::int32_t tlvGetNoteCount(std::int32_t handle);
    std::int32_t tlvSetNoteCount(std::int32_t handle, std::int32_t count);
    void tlvInitialize(std::int32_t handle);
    std::int32_t tlvOutputSoundfileMix(std::int32_t handle);
    std::int32_t tlvSave(std::int32_t handle, const std::string& filename);
    std::int32_t tlvImport(std::int32_t handle, const std::string& filename);
    void tlvScaleFindActual(std::int32_t handle);
    void tlvScaleActualToTarget(std::int32_t handle);
    void tlvScaleTargetToActual(std::int32_t handle);
    // Homogeneity is taken and goes nowhere: the score's notes have no such field.
    std::int32_t tlvSetNote(std::int32_t handle, std::int32_t subscript, double instrument,
                            double start, double length, double octave, double decibels, double pan,
                            double homogeneity);
    std::int32_t tlvAddNote(std::int32_t handle, double instrument, double start, double length,
                            double octave, double decibels, double pan, double homogeneity);
    std::int32_t tlvExportArrangement(std::int32_t handle, const std::string& filename);
    std::int32_t tlvSetArrangement(std::int32_t handle, std::int32_t instrumentNumber,
                                   const std::string& instrumentName);
    // The MIDI program goes on as its low 16 bits read as a signed number.
    std::int32_t tlvAddInstrument(std::int32_t handle, const std::string& name,
                                  const std::string& definition, std::int32_t midiProgram);
    std::int32_t tlvSetInstrument(std::int32_t handle, std::int32_t instrumentNumber,
                                  const std::string& name, const std::string& definition,
                                  std::int32_t midiProgram);
    std::int32_t tlvImportFunctions(std::int32_t handle, const std::string& filename);
    std::int32_t tlvOpen(std::int32_t handle, const std::string& filename);
    // The reals in groups of seven (instrument, start, length, octave,
    // decibels, pan, homogeneity); each group of at least six becomes a note.
    // tlvSetScoreList empties the score first.
    std::int32_t tlvSetScoreList(std::int32_t handle, std::span<const double> scoreList);
    std::int32_t tlvAddScoreList(std::int32_t handle, std::span<const double> scoreList);

    // The binding a handle names, or nullptr.
    client::CScoreDriver* binding(std::int32_t handle) const;
    std::size_t liveScoreCount() const { return m_bindings.size(); }

private:
    template <class Result, class Calls>
    Result guarded(std::int32_t handle, Result failure, Calls calls);
    template <class Calls> void guardedAction(std::int32_t handle, Calls calls);
    void addScoreList(client::CScoreDriver& score, std::span<const double> scoreList);
    std::int32_t newHandle();

    RegisterServer m_registerServer;
    std::map<std::int32_t, std::unique_ptr<client::CScoreDriver>> m_bindings;
    std::int32_t m_lastHandle = 0;
};

} // namespace morvane::tolvane
