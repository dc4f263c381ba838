/*
 * Binds the client programs to the score object. bind runs three steps in order:
 * registerScoreServer loads the server module and runs its registration entry point; createScore
 * creates the object by its ProgId and, on failure, records a cause for the user;
 * reportCreationFailure shows that cause and asks the program to quit. Every member wrapper sends
 * its fixed position in the member table through callMember, which does nothing while unbound.
 * Results are converted into locals that start at zero, false or empty, so an unbound call returns
 * those values.
 */
#include "score_driver.h"

#include "automation/library_loader.h"
#include "automation/object_creation.h"
#include "automation/server_registration.h"
#include "framework/archive_exception.h"
#include "framework/file_exception.h"
#include "framework/path_names.h"
#include "framework/quit_request.h"
#include "framework/ui_services.h"
#include "score_file_types.h"

#include <cerrno>
#include <span>

namespace morvane::client {

using automation::DispId;
using automation::HResult;
using automation::InvokeMethod;
using automation::InvokePropertyGet;
using automation::InvokePropertyPut;
using automation::Variant;

namespace {

// Positions of the members in the score object's member table.
enum Member : DispId
{
    // Each number must match the member's position in the score object's table, because a wrong
    // number silently calls another member; the gaps are members no client calls.
    DivisionsPerOctave = 5,
    UseEqualTemperament = 6,
    Filename = 7,
    InstrumentCount = 8,
    NoteCount = 9,
    OutputSoundfilePlay = 20,
    DoModal = 21,
    Initialize = 23,
    OutputSoundfileMix = 27,
    Export = 28,
    Import = 29,
    ScaleFindActual = 36,
    ScaleActualToTarget = 37,
    ScaleTargetToActual = 38,
    LoadFromInsideFile = 39,
    SaveToInsideFile = 40,
    NoteSet = 42,
    NoteAdd = 43,
    ExportArrangement = 44,
    InstrumentAdd = 46,
    InstrumentSet = 48,
    ImportFunctions = 49,
    Open = 50,
    Arrangement = 61,
};

std::int32_t int32Of(const Variant& result)
{
    // Stays zero when the result holds nothing, as after a call on an unbound binding, so the
    // int-returning wrappers return 0 there.
    std::int32_t value = 0;
    result.toInt32(value);
    return value;
}

} // namespace

std::optional<HResult> CScoreDriver::registerScoreServer()
{
    // A failure that an earlier registration left is not this one's.
    automation::takeRegistrationFailure();
    // A missing library or a missing entry point gives nullopt rather than an error code, because
    // neither means the registration itself ran.
    auto library = automation::LoadedLibrary::load(ServerModule);
    if (!library)
        return std::nullopt;
    auto registerServer =
        library->function<automation::RegisterServerFunction>("DllRegisterServer");
    if (!registerServer)
        return std::nullopt;
    // bind ignores this code; createScore finds a failed registration through
    // takeRegistrationFailure instead.
    return registerServer();
}

bool CScoreDriver::createScore()
{
    std::string creationFailure;
    // create fills creationFailure only with the creation step's own cause, which is used only if
    // no earlier cause is found.
    const HResult result = create(ProgId, &creationFailure);
    if (automation::succeeded(result)) {
        // Cleared so a later report never shows the cause of an earlier failed attempt on this
        // binding.
        m_creationFailure.clear();
        return true;
    }
    // The library comes first: without it nothing was registered either.
    std::string loadFailure;
    // The causes are checked from the earliest step on. For example, when the registry's folder is
    // a file, the library loads but registration left a failure, so the text becomes "Its
    // registration could not be written: ..." instead of the creation's "Invalid class string."
    if (!automation::LoadedLibrary::load(ServerModule, &loadFailure))
        m_creationFailure = loadFailure;
    else if (const auto failure = automation::takeRegistrationFailure())
        m_creationFailure = "Its registration could not be written: " + failure->message();
    else
        m_creationFailure = std::move(creationFailure);
    return false;
}

std::string CScoreDriver::creationFailureText(const std::string& cause)
{
    // With cause "X", this gives "Could not create PALVERO.CSOUND object.\nX\nYou may need to
    // register PALVERO.DLL:\n\"morvane-register PALVERO.DLL\"".
    return std::string("Could not create ") + ProgId + " object.\n" + cause +
           "\nYou may need to register " + ServerModule + ":\n\"morvane-register " + ServerModule +
           "\"";
}

void CScoreDriver::reportCreationFailure(const std::string& applicationTitle) const
{
    framework::uiServices().messageBox(creationFailureText(m_creationFailure), applicationTitle,
                                       framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::None);
    // The quit request comes after the box, so the program ends only once the user has seen why.
    framework::postQuitRequest(0);
}

std::optional<std::string> CScoreDriver::untoldImportFailure(const std::string& path,
                                                             std::int32_t result)
{
    // Zero is success for every file type.
    if (result == 0)
        return std::nullopt;
    switch (palvero::scoreFileTypeOf(path)) {
    case palvero::ScoreFileType::Archive:
        // For an archive the result is an ArchiveCause value, so it is cast back to that enum to
        // name the cause.
        return framework::archiveCauseMessage(static_cast<framework::ArchiveCause>(result), path);
    case palvero::ScoreFileType::Midi:
        // A MIDI import gives the system's error number, EINVAL for a file
        // that is not a MIDI file.
        if (result == EINVAL)
            return framework::archiveCauseMessage(framework::ArchiveCause::BadIndex, path);
        // Other system error numbers, such as a missing or unreadable file, become the wording of
        // the matching file exception.
        return framework::fileExceptionFor(result, path).message();
    default:
        // Csound texts and unknown extensions report their own failures, so nothing is added here.
        return std::nullopt;
    }
}

bool CScoreDriver::bind(const std::string& applicationTitle)
{
    // Registration runs first so a failure it leaves is there for createScore to find and report.
    registerScoreServer();
    if (createScore())
        return true;
    reportCreationFailure(applicationTitle);
    return false;
}

// The arguments stay on the stack: a client that sends its notes one by one
// makes no allocation per note.
template <std::size_t Count>
Variant CScoreDriver::callMember(DispId id, std::uint16_t flags, Variant (&&arguments)[Count])
{
    // An unbound call returns an empty Variant without invoking anything, which the typed getters
    // turn into 0, false or "".
    if (!isBound())
        return {};
    // The span points into the caller's temporary array, which lives until the end of the full
    // expression, so it stays valid for the whole invoke.
    return invoke(id, flags, std::span<Variant>(arguments));
}

Variant CScoreDriver::callMember(DispId id, std::uint16_t flags)
{
    if (!isBound())
        return {};
    return invoke(id, flags, {});
}

template <std::size_t Count>
std::int32_t CScoreDriver::callInt32(DispId id, Variant (&&arguments)[Count])
{
    // Every callInt32 call is a method call; properties go through callMember with the get or put
    // flag instead.
    return int32Of(callMember(id, InvokeMethod, std::move(arguments)));
}

std::int32_t CScoreDriver::callInt32(DispId id)
{
    return int32Of(callMember(id, InvokeMethod));
}

double CScoreDriver::getDivisionsPerOctave()
{
    double value = 0.0;
    // A result that cannot convert to double leaves 0.0.
    callMember(DivisionsPerOctave, InvokePropertyGet).toDouble(value);
    return value;
}

void CScoreDriver::setDivisionsPerOctave(double divisions)
{
    callMember(DivisionsPerOctave, InvokePropertyPut, {divisions});
}

bool CScoreDriver::getUseEqualTemperament()
{
    bool value = false;
    callMember(UseEqualTemperament, InvokePropertyGet).toBool(value);
    return value;
}

void CScoreDriver::setUseEqualTemperament(bool use)
{
    callMember(UseEqualTemperament, InvokePropertyPut, {use});
}

std::string CScoreDriver::getFilename()
{
    std::string value;
    callMember(Filename, InvokePropertyGet).toText(value);
    return value;
}

void CScoreDriver::setFilename(const std::string& filename)
{
    callMember(Filename, InvokePropertyPut, {filename});
}

std::int32_t CScoreDriver::getInstrumentCount()
{
    std::int32_t value = 0;
    callMember(InstrumentCount, InvokePropertyGet).toInt32(value);
    return value;
}

void CScoreDriver::setInstrumentCount(std::int32_t count)
{
    callMember(InstrumentCount, InvokePropertyPut, {count});
}

std::int32_t CScoreDriver::getNoteCount()
{
    std::int32_t value = 0;
    callMember(NoteCount, InvokePropertyGet).toInt32(value);
    return value;
}

void CScoreDriver::setNoteCount(std::int32_t count)
{
    callMember(NoteCount, InvokePropertyPut, {count});
}

std::int32_t CScoreDriver::outputSoundfilePlay()
{
    return callInt32(OutputSoundfilePlay);
}

std::int32_t CScoreDriver::doModal()
{
    return callInt32(DoModal);
}

void CScoreDriver::initialize()
{
    callMember(Initialize, InvokeMethod);
}

std::int32_t CScoreDriver::outputSoundfileMix()
{
    return callInt32(OutputSoundfileMix);
}

std::int32_t CScoreDriver::exportFile(const std::string& path)
{
    return callInt32(Export, {path});
}

std::int32_t CScoreDriver::importFile(const std::string& path)
{
    return callInt32(Import, {path});
}

void CScoreDriver::scaleFindActual()
{
    callMember(ScaleFindActual, InvokeMethod);
}

void CScoreDriver::scaleActualToTarget()
{
    callMember(ScaleActualToTarget, InvokeMethod);
}

void CScoreDriver::scaleTargetToActual()
{
    callMember(ScaleTargetToActual, InvokeMethod);
}

std::int32_t CScoreDriver::insideFile(DispId id, const std::string& path, std::int32_t* start,
                                      std::int32_t* end)
{
    // start and end travel as references rather than values, in the same argument order for
    // loading and saving.
    return callInt32(id, {path, Variant::reference(start), Variant::reference(end)});
}

std::int32_t CScoreDriver::loadFromInsideFile(const std::string& path, std::int32_t* start,
                                              std::int32_t* end)
{
    return insideFile(LoadFromInsideFile, path, start, end);
}

std::int32_t CScoreDriver::saveToInsideFile(const std::string& path, std::int32_t* start,
                                            std::int32_t* end)
{
    return insideFile(SaveToInsideFile, path, start, end);
}

std::int32_t CScoreDriver::noteSet(std::int32_t index, double instrument, double start,
                                   double length, double octave, double decibels, double pan)
{
    // The index goes before the p-fields, in the same order noteAdd uses.
    return callInt32(NoteSet, {index, instrument, start, length, octave, decibels, pan});
}

std::int32_t CScoreDriver::noteAdd(double instrument, double start, double length, double octave,
                                   double decibels, double pan)
{
    return callInt32(NoteAdd, {instrument, start, length, octave, decibels, pan});
}

std::int32_t CScoreDriver::exportArrangement(const std::string& path)
{
    return callInt32(ExportArrangement, {path});
}

std::int32_t CScoreDriver::instrumentAdd(const std::string& name, const std::string& definition,
                                         std::int16_t program)
{
    return callInt32(InstrumentAdd, {name, definition, program});
}

std::int32_t CScoreDriver::instrumentSet(std::int32_t index, const std::string& name,
                                         const std::string& definition, std::int16_t program)
{
    return callInt32(InstrumentSet, {index, name, definition, program});
}

std::int32_t CScoreDriver::importFunctions(const std::string& path)
{
    return callInt32(ImportFunctions, {path});
}

std::int32_t CScoreDriver::open(const std::string& path)
{
    return callInt32(Open, {path});
}

void CScoreDriver::setArrangement(std::int32_t index, const std::string& name)
{
    // A put with two arguments: the index chooses the arrangement entry and the name is the value
    // written to it.
    callMember(Arrangement, InvokePropertyPut, {index, name});
}

} // namespace morvane::client
