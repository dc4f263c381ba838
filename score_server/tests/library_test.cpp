/*
 * Loads the built libpalvero.so into the test process and drives it through its exported
 * class-object, unload and registration entry points. It also runs the registration tool and the
 * script host as child processes against the same library. The fixture gives each test a fresh
 * directory and points MORVANE_REGISTRY at a registry file inside it before the library loads, so
 * registrations made by one test are not seen by another. Tests call the entry points directly or
 * through DispatchDriver. They then check return codes, the entries of the registry file,
 * /proc/self/maps, or the captured standard output and exit status of the child programs.
 */
#include "automation/dispatch_driver.h"
#include "automation/library_loader.h"
#include "automation/object_creation.h"
#include "automation/registry.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <string_view>
#include <sys/wait.h>

using namespace morvane::automation;
namespace fs = std::filesystem;

namespace {

// The class the library is expected to serve. The unknown-class test passes ScoreInterfaceId
// instead, a well-formed identifier that names no class.
const Guid ScoreClassId = Guid::fromText("{38E0343B-8FAF-11CF-BB20-444553540000}");
const Guid ScoreInterfaceId = Guid::fromText("{38E0343A-8FAF-11CF-BB20-444553540000}");

std::string binDirectory()
{
    // MORVANE_BIN_DIR must be defined at build time as a string literal naming the directory that
    // holds libpalvero.so, morvane-register and morvane-script.
    return MORVANE_BIN_DIR;
}

// Runs command through the shell with popen and returns everything it wrote to standard output,
// read in 4096-byte blocks until end of file. When status is given it receives the exit code, or
// -1 if the child did not exit normally. If popen itself fails, the empty string is returned and
// status is left untouched.
std::string run(const std::string& command, int* status = nullptr)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return output;
    std::array<char, 4096> buffer;
    // fread returning 0 ends the loop, at end of file and on a read error alike.
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), got);
    const int result = ::pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// Each test gets its own registry file in its own directory.
class PalveroLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test name keep parallel runs and different tests out of each
        // other's directories. remove_all first clears anything an earlier interrupted run left
        // behind.
        directory_ = fs::temp_directory_path() /
                     ("palvero-library-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(directory_);
        fs::create_directories(directory_);
        // The variable is set before the library is loaded, and children started through popen
        // inherit it.
        registryPath_ = (directory_ / "registry").string();
        ::setenv("MORVANE_REGISTRY", registryPath_.c_str(), 1);
        library_ = LoadedLibrary::load(binDirectory() + "/libpalvero.so");
        // A fatal failure in SetUp ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(library_);
        getClassObject_ = library_->function<GetClassObjectFunction>("DllGetClassObject");
        canUnloadNow_ = library_->function<CanUnloadNowFunction>("DllCanUnloadNow");
        registerServer_ = library_->function<RegisterServerFunction>("DllRegisterServer");
        ASSERT_TRUE(getClassObject_ && canUnloadNow_ && registerServer_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    // Goes through the class factory as a client would. EXPECT is used because ASSERT cannot
    // appear in a function that returns a value. On failure the test carries on with whatever Ref
    // the calls left. The factory is released on return, so only the returned object still holds
    // the library.
    Ref<Dispatch> createScore()
    {
        Ref<ClassFactory> factory;
        EXPECT_EQ(getClassObject_(ScoreClassId, IID_ClassFactory, factory.put()), hresult::Ok);
        Ref<Dispatch> score;
        EXPECT_EQ(factory->createInstance(IID_Dispatch, score.put()), hresult::Ok);
        return score;
    }

    fs::path directory_;
    std::string registryPath_;
    // Owns the loaded library. The three function pointers below point into it and are only usable
    // while it is held.
    std::unique_ptr<LoadedLibrary> library_;
    GetClassObjectFunction getClassObject_ = nullptr;
    CanUnloadNowFunction canUnloadNow_ = nullptr;
    RegisterServerFunction registerServer_ = nullptr;
};

} // namespace

TEST_F(PalveroLibrary, ExportsItsThreeEntryPointsAndNothingElse)
{
    // Lists the dynamic symbols that the shared object defines. The single quotes keep a bin path
    // with spaces as one shell word.
    const std::string symbols = run("nm -D --defined-only '" + binDirectory() + "/libpalvero.so'");
    std::set<std::string> exported;
    std::size_t start = 0;
    while (start < symbols.size()) {
        const std::size_t end = symbols.find('\n', start);
        // When no newline remains, end is npos and substr takes the rest, so a last line without a
        // newline is still read.
        const std::string line = symbols.substr(start, end - start);
        start = end == std::string::npos ? symbols.size() : end + 1;
        // nm prints address, type letter and name, so the type letter sits just before the last
        // space. Lines with no space, or shorter than 3 characters, are skipped.
        const std::size_t last = line.rfind(' ');
        if (last == std::string::npos || line.size() < 3)
            continue;
        const char type = line[last - 1];
        // Upper-case letters mark global symbols: text, weak, data, BSS, weak object and read-only
        // data. Lower-case local symbols are not counted as exports.
        if (type == 'T' || type == 'W' || type == 'D' || type == 'B' || type == 'V' || type == 'R')
            exported.insert(line.substr(last + 1));
    }
    // Comparing sets makes the check independent of nm's output order, and a name listed twice
    // counts once.
    EXPECT_EQ(exported,
              (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer"}));
}

TEST_F(PalveroLibrary, UnloadAnswerFollowsLiveObjectsAndFactoryLocks)
{
    // Ok means nothing is outstanding. False is expected while a created object or a held factory
    // exists, and also after the factory is dropped while a lockServer(true) is outstanding.
    EXPECT_EQ(canUnloadNow_(), hresult::Ok);
    {
        Ref<Dispatch> score = createScore();
        EXPECT_EQ(canUnloadNow_(), hresult::False);
    }
    EXPECT_EQ(canUnloadNow_(), hresult::Ok);

    Ref<ClassFactory> factory;
    ASSERT_EQ(getClassObject_(ScoreClassId, IID_ClassFactory, factory.put()), hresult::Ok);
    EXPECT_EQ(canUnloadNow_(), hresult::False); // a client holds the factory
    // The lock is taken before the factory is released, so the answer never returns to Ok between
    // the two steps.
    factory->lockServer(true);
    factory.reset();
    EXPECT_EQ(canUnloadNow_(), hresult::False);
    Ref<ClassFactory> again;
    // A second factory releases the lock taken through the first, and the library is then expected
    // to answer Ok again.
    getClassObject_(ScoreClassId, IID_ClassFactory, again.put());
    again->lockServer(false);
    again.reset();
    EXPECT_EQ(canUnloadNow_(), hresult::Ok);
}

TEST_F(PalveroLibrary, UnknownClassIsNotAvailable)
{
    // The out pointer starts non-null, so the check below shows that a refused class writes null
    // into it rather than leaving it alone.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(getClassObject_(ScoreInterfaceId, IID_ClassFactory, &object),
              hresult::ClassNotAvailable);
    EXPECT_EQ(object, nullptr);
}

TEST_F(PalveroLibrary, RegistrationWritesTheEntriesOfAllThreeClasses)
{
    // Each of the three classes is expected to write five entries: the ProgID key and its CLSID,
    // then under CLSID\{guid} the name, the ProgID and the library path. Three classes times five
    // entries gives the 15 checked at the end, so no further entry may be written.
    ASSERT_EQ(registerServer_(), hresult::Ok);
    const Registry::Entries entries = Registry(registryPath_).load();
    // The InProcServer32 value is compared with the canonical path, so a relative or symlinked bin
    // directory still matches.
    const std::string library = fs::canonical(binDirectory() + "/libpalvero.so").string();
    struct Expected
    {
        const char* progId;
        const char* clsid;
    };
    for (const Expected& e :
         {Expected{"PALVERO.CSOUND", "{38E0343B-8FAF-11CF-BB20-444553540000}"},
          Expected{"PALVERO.MIDIFILE", "{B1987761-9F90-11CF-BB20-444553540000}"},
          Expected{"PALVERO.MIDIEVENT", "{B1987764-9F90-11CF-BB20-444553540000}"}}) {
        const std::string classKey = std::string("CLSID\\") + e.clsid;
        // at throws std::out_of_range for a missing entry, which gtest reports as a failure of the
        // test.
        EXPECT_EQ(entries.at(e.progId), e.progId);
        EXPECT_EQ(entries.at(std::string(e.progId) + "\\CLSID"), e.clsid);
        EXPECT_EQ(entries.at(classKey), e.progId);
        EXPECT_EQ(entries.at(classKey + "\\ProgID"), e.progId);
        EXPECT_EQ(entries.at(classKey + "\\InProcServer32"), library);
    }
    EXPECT_EQ(entries.size(), 15u);
}

TEST_F(PalveroLibrary, CreationByProgrammaticIdentifierAfterRegistration)
{
    Ref<Dispatch> missing;
    // Before registration the ProgID cannot be resolved, and creation by that name fails with
    // InvalidClassString.
    EXPECT_EQ(createObject("PALVERO.CSOUND", missing), hresult::InvalidClassString);
    ASSERT_EQ(registerServer_(), hresult::Ok);
    DispatchDriver score;
    ASSERT_EQ(score.create("PALVERO.CSOUND"), hresult::Ok);
    // After the call with id 43 returns 1, the caption read through id 45 is expected to end in "1
    // notes". Its first 22 characters run from "Morvane" through "Score0".
    EXPECT_EQ(score.call(43, {1.0, 0.0, 1.0, 8.0, 60.0, 0.0}), Variant(std::int32_t{1}));
    const std::string caption = score.call(45, {}).string();
    EXPECT_EQ(caption.substr(0, 22), "Morvane Palvero Score0");
    EXPECT_EQ(caption.substr(caption.size() - 7), "1 notes");
}

bool isMapped(std::string_view library)
{
    // Scans this process's memory map, one mapping per line, for any path that contains the text.
    // A substring match lets "libQt6" stand for every Qt 6 library.
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos)
            return true;
    return false;
}

// A process that only fills and writes scores never loads the graphical
// libraries; the first DoModal brings in the window's library.
TEST_F(PalveroLibrary, TheWindowsLibraryIsLoadedOnlyToShowTheWindow)
{
    // The object comes straight from the factory without registration. DispatchDriver wraps it so
    // it can be called by dispatch id.
    Ref<Dispatch> object = createScore();
    DispatchDriver score(object);
    EXPECT_EQ(score.call(43, {1.0, 0.0, 1.0, 8.0, 60.0, 0.0}), Variant(std::int32_t{1}));
    EXPECT_EQ(score.call(35, {(directory_ / "song.sco").string()}), Variant(std::int32_t{0}));
    // After filling and writing a score, neither the window library nor Qt may be mapped. The call
    // with id 21 is the first one expected to map the window library.
    EXPECT_FALSE(isMapped("libpalvero_window.so"));
    EXPECT_FALSE(isMapped("libQt6"));

    // Its result is not checked; only the mapping it causes is.
    score.call(21, {});
    EXPECT_TRUE(isMapped("libpalvero_window.so"));
}

TEST_F(PalveroLibrary, RegistrationToolAndScriptHostDriveTheRealLibrary)
{
    // Each child gets the registry path on its command line. The single quotes keep the path as
    // one shell word.
    const std::string env = "MORVANE_REGISTRY='" + registryPath_ + "' ";
    int status = -1;
    // Standard error is discarded so that only the exit code counts: 0 for the library that
    // exists, 1 for an unknown name. The successful registration is what lets the script's
    // CreateObject find PALVERO.CSOUND.
    run(env + "'" + binDirectory() + "/morvane-register' PALVERO.DLL 2>/dev/null", &status);
    EXPECT_EQ(status, 0);
    run(env + "'" + binDirectory() + "/morvane-register' NOSUCH.DLL 2>/dev/null", &status);
    EXPECT_EQ(status, 1);

    const fs::path script = directory_ / "score.vbs";
    // NoteGet(1, ...) is expected to read back the second note added, so note indices count from
    // 0. Arrangement(0) was never set and prints empty between the brackets. The output MIDI name
    // is derived from song.osc. The last Open names a file that does not exist, so the expected
    // output ends with its error line.
    std::ofstream(script) << "Set score = CreateObject(\"PALVERO.CSOUND\")\n"
                             "score.Filename = \"song.osc\"\n"
                             "score.NoteAdd 1, 0, 2, 8.25, 70, 0\n"
                             "n = score.NoteAdd(2, 1, 1, 9.999999, 60, 0.5)\n"
                             "Echo n, score.CaptionGet\n"
                             "ok = score.NoteGet(1, i, s, l, o, d, p)\n"
                             "Echo ok, i, s, l, o, d, p\n"
                             "score.Arrangement(2) = \"Flute\"\n"
                             "Echo \"[\" & score.Arrangement(0) & \"]\", score.Arrangement(2)\n"
                             "Echo score.OutputMidiFilename, score.UseEqualTemperament\n"
                             "score.Open \"missing.osc\"\n"
                             "Set score = Nothing\n";
    const std::string output =
        run(env + "'" + binDirectory() + "/morvane-script' '" + script.string() + "'", &status);
    // The failed Open makes the script's status a failure.
    EXPECT_EQ(status, 1);
    // The first line holds NoteAdd's new count of 2 followed by the caption. The by-reference
    // arguments of NoteGet come back filled with the second note's fields.
    EXPECT_EQ(output, "2 Morvane Palvero song.osc 2 notes\n"
                      "1 2 1 1 9.999999 60 0.5\n"
                      "[] Flute\n"
                      "song.mid True\n"
                      "error 61704: missing.osc was not found.\n");
}

TEST_F(PalveroLibrary, TheRegistrationToolSaysWhenItDidNotRegister)
{
    const fs::path folder = directory_ / "folder";
    fs::create_directory(folder);
    // What the tool is expected to print on standard error when its standard output is /dev/full.
    // Such a run ends with status 1, even for --help.
    const std::string lost = "morvane-register: Disk full while accessing standard output.\n";
    // The third case points the registry at a directory, which cannot be written as a file, so
    // registration fails with status 1. A missing or extra argument gives the usage text with
    // status 2. --help and -h give the same text with status 0.
    const struct
    {
        std::string registry;
        std::string arguments;
        int status;
        std::string output;
        // Where standard output goes, when not to the test with standard error.
        std::string outputTo = "";
    } cases[] = {
        {registryPath_, "PALVERO.DLL", 0, "morvane-register: PALVERO.DLL registered.\n"},
        {registryPath_, "NOSUCH.DLL", 1,
         "morvane-register: NOSUCH.DLL: The specified module could not be found.\n"},
        {folder.string(), "PALVERO.DLL", 1,
         "morvane-register: PALVERO.DLL was not registered: Access to " + folder.string() +
             " was denied.\n"},
        {registryPath_, "", 2, "usage: morvane-register LIBRARY\n"},
        {registryPath_, "PALVERO.DLL SECOND.DLL", 2, "usage: morvane-register LIBRARY\n"},
        {registryPath_, "--help", 0, "usage: morvane-register LIBRARY\n"},
        {registryPath_, "-h", 0, "usage: morvane-register LIBRARY\n"},
        {registryPath_, "PALVERO.DLL", 1, lost, "/dev/full"},
        {registryPath_, "--help", 1, lost, "/dev/full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.registry + " " + c.arguments + " >" + c.outputTo);
        int status = -1;
        // Redirections apply left to right. 2>&1 first joins standard error to the captured pipe,
        // and a later >outputTo moves only standard output away. So in those cases the test sees
        // only what went to standard error.
        const std::string output =
            run("MORVANE_REGISTRY='" + c.registry + "' '" + binDirectory() + "/morvane-register' " +
                    c.arguments + " 2>&1" + (c.outputTo.empty() ? "" : " >" + c.outputTo),
                &status);
        EXPECT_EQ(status, c.status);
        // starts_with allows more text after the expected line, and the whole output is printed on
        // failure.
        EXPECT_TRUE(output.starts_with(c.output)) << output;
    }
}

TEST_F(PalveroLibrary, MidiEventAndFileObjectsAreCreatedByTheirIdentifiers)
{
    ASSERT_EQ(registerServer_(), hresult::Ok);
    {
        DispatchDriver event;
        ASSERT_EQ(event.create("PALVERO.MIDIEVENT"), hresult::Ok);
        EXPECT_EQ(canUnloadNow_(), hresult::False); // a live event keeps the library
        // The call with id 7 receives three 16-bit integers, and property 1 is then expected to
        // read 2.
        event.call(7, {std::int16_t{3}, std::int16_t{60}, std::int16_t{100}});
        EXPECT_EQ(event.get(1), Variant(std::int32_t{2}));
    }
    // Leaving the block releases the event, and with nothing else live the library may unload
    // again.
    EXPECT_EQ(canUnloadNow_(), hresult::Ok);

    const std::string midiPath = (directory_ / "two.mid").string();
    const fs::path script = directory_ / "midi.vbs";
    // midiPath is written into the script as an absolute path. Open, the iterator and ImportMidi
    // therefore all use the same file in the test directory, whatever the script host's working
    // directory.
    std::ofstream(script) << "Set e = CreateObject(\"PALVERO.MIDIEVENT\")\n"
                             "e.MidiNoteOnSet 3, 60, 100\n"
                             "ok = e.MidiNoteOffOrOnGet(c, k, v)\n"
                             "Echo ok, c, k, v, e.MidiNoteOffGet(c, k, v)\n"
                             "e.MetaTempoSet 90\n"
                             "Echo e.Size, e.Data(0), e.Data(1), e.Data(2), e.Data(3)\n"
                             "Set f = CreateObject(\"PALVERO.MIDIFILE\")\n"
                             "Echo f.NoteAdd(2, 0.5, 0.25, 8.25, 96), f.NoteAdd(0, 0, 1, 8, 80)\n"
                             "Echo f.Open(\""
                          << midiPath
                          << "\"), f.Write, f.Read, f.Close\n"
                             "t = 0\n"
                             "n = 0\n"
                             "Echo f.EventIterator(t, n, i, s, l, o, d), i, s, l, o, d\n"
                             "Echo f.EventIterator(t, n, i, s, l, o, d)\n"
                             "Set score = CreateObject(\"PALVERO.CSOUND\")\n"
                             "Echo score.ImportMidi(\""
                          << midiPath << "\"), score.NoteCount\n";
    int status = -1;
    const std::string output = run("MORVANE_REGISTRY='" + registryPath_ + "' '" + binDirectory() +
                                       "/morvane-script' '" + script.string() + "'",
                                   &status);
    EXPECT_EQ(status, 0);
    // Only the instrument-2 note is expected back from the file. The first EventIterator call
    // returns 1 with that note's fields, the second returns 0, and the imported score counts 1
    // note. Open, Write, Read and Close each return 0.
    EXPECT_EQ(output, "True 3 60 100 False\n"
                      "3 10 44 42 0\n"
                      "2 0\n"
                      "0 0 0 0\n"
                      "1 2 0.5 0.25 8.25 96\n"
                      "0\n"
                      "0 1\n");
}
