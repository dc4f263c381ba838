#pragma once

#include "automation/dispatch_driver.h"

#include <cstdint>
#include <optional>
#include <string>

namespace morvane::client {

// The client programs' binding to the score server: it registers and creates
// the score object "PALVERO.CSOUND" and calls its members by their position
// in the score object's member table. A call on an unbound binding does
// nothing and returns a neutral value; a call the score object fails is
// raised as an automation::DispatchException.
class CScoreDriver : public automation::DispatchDriver
{
public:
    static constexpr const char* ServerModule = "PALVERO.DLL";
    static constexpr const char* ProgId = "PALVERO.CSOUND";

    // Loads the score server's library, runs its registration and unloads it
    // again. Nothing when the library or its entry point cannot be found.
    static std::optional<automation::HResult> registerScoreServer();

    // Creates the score object; true when bound. When it fails, the binding
    // finds out why: the library that cannot be loaded, the registration
    // that could not be written, or what the creation itself gave.
    bool createScore();
    // The message of a failed creation, with its cause, which names the
    // registration tool.
    static std::string creationFailureText(const std::string& cause);
    // What a client does when creation failed: the message, in a box titled
    // with the program's name, and a quit request.
    void reportCreationFailure(const std::string& applicationTitle) const;
    // The whole binding sequence of the programs that start with one score:
    // register (whatever the result), create, and report a failure.
    bool bind(const std::string& applicationTitle);

    bool isBound() const { return dispatch() != nullptr; }

    double getDivisionsPerOctave();
    void setDivisionsPerOctave(double divisions);
    bool getUseEqualTemperament();
    void setUseEqualTemperament(bool use);
    std::string getFilename();
    void setFilename(const std::string& filename);
    std::int32_t getInstrumentCount();
    void setInstrumentCount(std::int32_t count);
    std::int32_t getNoteCount();
    void setNoteCount(std::int32_t count);
    std::int32_t outputSoundfilePlay();
    std::int32_t doModal();
    void initialize();
    std::int32_t outputSoundfileMix();
    std::int32_t exportFile(const std::string& path);
    std::int32_t importFile(const std::string& path);
    void scaleFindActual();
    void scaleActualToTarget();
    void scaleTargetToActual();
    std::int32_t loadFromInsideFile(const std::string& path, std::int32_t* start,
                                    std::int32_t* end);
    std::int32_t saveToInsideFile(const std::string& path, std::int32_t* start, std::int32_t* end);
    std::int32_t noteSet(std::int32_t index, double instrument, double start, double length,
                         double octave, double decibels, double pan);
    std::int32_t noteAdd(double instrument, double start, double length, double octave,
                         double decibels, double pan);
    std::int32_t exportArrangement(const std::string& path);
    std::int32_t instrumentAdd(const std::string& name, const std::string& definition,
                               std::int16_t program);
    std::int32_t instrumentSet(std::int32_t index, const std::string& name,
                               const std::string& definition, std::int16_t program);
    std::int32_t importFunctions(const std::string& path);
    std::int32_t open(const std::string& path);
    void setArrangement(std::int32_t index, const std::string& name);

    // The words for an Import or Open of `path` that gave `result` without
    // telling the user why: an archive (".osc" in any case) that could not
    // be loaded, or a MIDI file (".mid") that could not be read, named with
    // its cause. Nothing for a success, nor for the Csound texts, whose
    // readers tell of their own failures.
    static std::optional<std::string> untoldImportFailure(const std::string& path,
                                                          std::int32_t result);

private:
    // Why the last creation failed, in words for the user.
    std::string m_creationFailure;

    template <std::size_t Count>
    automation::Variant callMember(automation::DispId id, std::uint16_t flags,
                                   automation::Variant (&&arguments)[Count]);
    automation::Variant callMember(automation::DispId id, std::uint16_t flags);
    template <std::size_t Count>
    std::int32_t callInt32(automation::DispId id, automation::Variant (&&arguments)[Count]);
    std::int32_t callInt32(automation::DispId id);
    std::int32_t insideFile(automation::DispId id, const std::string& path, std::int32_t* start,
                            std::int32_t* end);
};

} // namespace morvane::client
