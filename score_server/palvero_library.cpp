/*
 * Exports the library's COM-style entry points: class object lookup, the unload check and
 * registration. All three work over the same three factories, for the score, MIDI file and MIDI
 * event objects. Each factory is tied to palveroModule() and creates a new object of its class.
 * getClassObject picks a factory by clsid, and canUnloadNow answers from the module and the
 * factories.
 */
#include "automation/server_module.h"
#include "automation/server_registration.h"
#include "midi/midi_event_object.h"
#include "midi/midi_file.h"
#include "score.h"
#include "server_module_instance.h"

// The score server library's entry points: the only symbols it exports.

namespace morvane::palvero {

using namespace automation;

namespace {

struct RegisteredClass
{
    const char* progId;
    Guid clsid;
};

// The program ids and class ids written to the registry. They match the factories below only as
// long as CMidiFile::ClassId and CMidiEvent::ClassId equal the literal ids given here.
constexpr RegisteredClass RegisteredClasses[] = {
    {"PALVERO.CSOUND", CScore::ClassId},
    {"PALVERO.MIDIFILE", Guid::fromText("{B1987761-9F90-11CF-BB20-444553540000}")},
    {"PALVERO.MIDIEVENT", Guid::fromText("{B1987764-9F90-11CF-BB20-444553540000}")},
};

// Objects at namespace scope, constructed before any entry point is called; factories() lists them
// by address.
ObjectFactory scoreFactory(palveroModule(), "PALVERO.CSOUND", CScore::ClassId,
                           [] { return new CScore; });
ObjectFactory midiFileFactory(palveroModule(), "PALVERO.MIDIFILE", CMidiFile::ClassId,
                              [] { return new CMidiFile; });
ObjectFactory midiEventFactory(palveroModule(), "PALVERO.MIDIEVENT", CMidiEvent::ClassId,
                               [] { return new CMidiEvent; });

const std::vector<ObjectFactory*>& factories()
{
    // Built on first use and kept for the life of the library.
    static const std::vector<ObjectFactory*> list{&scoreFactory, &midiFileFactory,
                                                  &midiEventFactory};
    return list;
}

} // namespace

} // namespace morvane::palvero

using namespace morvane::palvero;
using namespace morvane::automation;

extern "C" {

__attribute__((visibility("default"))) HResult DllGetClassObject(const Guid& clsid, const Guid& iid,
                                                                 void** object)
{
    return getClassObject(factories(), clsid, iid, object);
}

__attribute__((visibility("default"))) HResult DllCanUnloadNow()
{
    return canUnloadNow(palveroModule(), factories());
}

// Registration failures are not reported: the entries written so far stay.
__attribute__((visibility("default"))) HResult DllRegisterServer()
{
    try {
        const Registry registry;
        // The library's path is found from the address of this function, so the entries point at
        // the file that holds this code.
        const std::string libraryPath =
            libraryPathOf(reinterpret_cast<const void*>(&DllRegisterServer));
        for (const RegisteredClass& entry : RegisteredClasses)
            registerInProcessClass(registry, entry.progId, entry.clsid, libraryPath);
    } catch (...) {
    }
    return hresult::Ok;
}
}
