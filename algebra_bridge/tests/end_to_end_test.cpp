// The host program against the real bridge and score server: mlhost starts
// build/bin/Tolvane on a new link and sends it the calls of a script. The
// bridge's message boxes go to its standard error.
#include "framework/number_text.h"
#include "framework/tests/scoped_environment.h"
#include "framework/tests/temporary_directory.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

// Runs the built mlhost in a child process for each test and has it start the built bridge. The
// child's standard input, output and error are redirected to files in a fresh temporary folder,
// which is also the working directory. Its printed answers are then compared line by line, and its
// error text is checked by counting messages. The ScopedEnvironment members set the registry,
// runtime folder, Qt platform and MORVANE_CSOUND before anything is spawned. posix_spawn passes
// environ, so every child sees those settings. runScript is the usual entry: it joins the script
// lines, expects exit status 0 and the listed outputs.
extern char** environ;

using morvane::framework::test_support::ScopedEnvironment;
using morvane::framework::test_support::TemporaryDirectory;
namespace fs = std::filesystem;

namespace {

// MORVANE_BIN_DIR is fixed at build time and names the folder holding mlhost, Tolvane and the
// libmorvane_ libraries; copyWithoutBuildSearchPath also depends on its exact length.
const std::string BinDirectory = MORVANE_BIN_DIR;
// Tests count this exact text in the error stream instead of comparing the whole stream.
const std::string CatchAll = "Tolvane: Unidentified exception in Tolvane...";

// The creation-failure message with its cause, as Tolvane writes it.
std::string creationFailure(const std::string& cause)
{
    // Builds the whole creation-failure block, ending in a newline, so a count only matches when
    // the cause text agrees to the character.
    return "Tolvane: Could not create PALVERO.CSOUND object.\n" + cause +
           "\nYou may need to register PALVERO.DLL:\n\"morvane-register PALVERO.DLL\"\n";
}

// status stays -1 when the spawn fails or the child does not exit normally, for example when it is
// killed by a signal.
struct HostRun
{
    int status = -1;
    std::vector<std::string> output;
    std::string errors;
};

// Reads the whole file in binary mode; a file that cannot be opened gives an empty string.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Counts overlapping matches too, because the search resumes one character past each hit: "aa"
// occurs 3 times in "aaaa".
std::size_t occurrences(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A script line and what mlhost prints for it (nothing for nullptr).
struct Step
{
    // One line of mlhost input; a nullptr output means the host prints nothing for that line, so
    // it adds no expected line.
    const char* input;
    const char* output;
};

class TolvaneEndToEnd : public ::testing::Test
{
protected:
    // The run folder is what XDG_RUNTIME_DIR points at (see m_runtime), and it is made private to
    // its owner. Any error from creating it lands in m_ignored. The working directory then moves
    // into the temporary folder, so input.txt, output.txt and every file the bridge writes by
    // relative name stay there; TearDown moves it back.
    void SetUp() override
    {
        fs::create_directory(m_directory.path() / "run", m_ignored);
        fs::permissions(m_directory.path() / "run", fs::perms::owner_all);
        m_previousDirectory = fs::current_path();
        fs::current_path(m_directory.path());
    }
    void TearDown() override { fs::current_path(m_previousDirectory); }

    HostRun runHost(const std::vector<std::string>& arguments, const std::string& input)
    {
        std::vector<std::string> argv{BinDirectory + "/mlhost"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runProgram(argv, input);
    }

    // argv is taken by value so that data() gives the mutable char* that posix_spawn wants; the
    // pointers stay valid because argv is not resized after they are taken.
    HostRun runProgram(std::vector<std::string> argv, const std::string& input)
    {
        std::ofstream(m_directory.path() / "input.txt") << input;
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptors 0, 1 and 2 are opened by relative name, which resolves in the working
        // directory set by SetUp, the same folder where input.txt was just written.
        posix_spawn_file_actions_addopen(&actions, 0, "input.txt", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "output.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, "errors.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        HostRun run;
        // pointers[0] is used as a path, with no PATH search, so it must name the program exactly.
        const int started =
            ::posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(started, 0);
        // On a failed spawn the result keeps status -1 and empty output, so the caller's own
        // expectations fail too.
        if (started != 0)
            return run;
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Only a normal exit gives a status; a signal leaves -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // getline drops each newline, so output that ends in a newline produces no trailing empty
        // entry.
        std::istringstream lines(fileText("output.txt"));
        for (std::string line; std::getline(lines, line);)
            run.output.push_back(line);
        run.errors = fileText("errors.txt");
        return run;
    }

    // All inputs are sent at once as one file, one line each. The expected output keeps only the
    // non-null outputs, in step order, so steps that print nothing must not shift the rest.
    HostRun runScript(const std::vector<Step>& steps,
                      const std::string& program = BinDirectory + "/Tolvane")
    {
        std::string input;
        for (const Step& step : steps)
            input += std::string(step.input) + "\n";
        HostRun run = runHost({program}, input);
        EXPECT_EQ(run.status, 0) << run.errors;
        std::vector<std::string> expected;
        for (const Step& step : steps) {
            if (step.output)
                expected.emplace_back(step.output);
        }
        EXPECT_EQ(run.output, expected) << run.errors;
        return run;
    }

    // m_directory must stay declared before the ScopedEnvironment members: members are built in
    // declaration order, and their initializers call m_directory.file.
    TemporaryDirectory m_directory;
    std::error_code m_ignored;
    fs::path m_previousDirectory;
    // The registry lives in the temporary folder; one test checks that this file is never created.
    ScopedEnvironment m_registry{"MORVANE_REGISTRY", m_directory.file("registry")};
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", m_directory.file("run")};
    // The offscreen platform lets Qt create windows without a display.
    ScopedEnvironment m_platform{"QT_QPA_PLATFORM", "offscreen"};
    // Anything that starts MORVANE_CSOUND runs /bin/true, which exits at once with success.
    ScopedEnvironment m_csound{"MORVANE_CSOUND", "/bin/true"};
};

} // namespace

// Written out from the table of external functions, not from the code.
TEST_F(TolvaneEndToEnd, TheBridgeInstallsItsFunctionsInOrderThenEnd)
{
    // With --list mlhost prints each definition the bridge installs, one per line, then End. The
    // final argument numbers must run 0 to 28 in table order.
    const HostRun run = runHost({"--list", BinDirectory + "/Tolvane"}, "");
    EXPECT_EQ(run.status, 0) << run.errors;
    const std::vector<std::string> expected{
        R"(DefineExternal["TlvCreate[Filename_String]", "{Filename}", 0])",
        R"(DefineExternal["TlvDoModal[ScoreHandle_Integer]", "{ScoreHandle}", 1])",
        R"(DefineExternal["TlvDestroy[ScoreHandle_Integer]", "{ScoreHandle}", 2])",
        R"(DefineExternal["TlvGetDivisionsPerOctave[ScoreHandle_Integer]", "{ScoreHandle}", 3])",
        R"(DefineExternal["TlvSetDivisionsPerOctave[ScoreHandle_Integer, NewValue_Real]", "{ScoreHandle, NewValue}", 4])",
        R"(DefineExternal["TlvGetUseEqualTemperament[ScoreHandle_Integer]", "{ScoreHandle}", 5])",
        R"(DefineExternal["TlvSetUseEqualTemperament[ScoreHandle_Integer, NewValue_Integer]", "{ScoreHandle, NewValue}", 6])",
        R"(DefineExternal["TlvSetFilename[ScoreHandle_Integer, Filename_String]", "{ScoreHandle, Filename}", 7])",
        R"(DefineExternal["TlvGetInstrumentCount[ScoreHandle_Integer]", "{ScoreHandle}", 8])",
        R"(DefineExternal["TlvSetInstrumentCount[ScoreHandle_Integer, NewValue_Integer]", "{ScoreHandle, NewValue}", 9])",
        R"(DefineExternal["TlvGetNoteCount[ScoreHandle_Integer]", "{ScoreHandle}", 10])",
        R"(DefineExternal["TlvSetNoteCount[ScoreHandle_Integer, NewValue_Integer]", "{ScoreHandle, NewValue}", 11])",
        R"(DefineExternal["TlvInitialize[ScoreHandle_Integer]", "{ScoreHandle}", 12])",
        R"(DefineExternal["TlvOutputSoundfileMix[ScoreHandle_Integer]", "{ScoreHandle}", 13])",
        R"(DefineExternal["TlvSave[ScoreHandle_Integer, Filename_String]", "{ScoreHandle, Filename}", 14])",
        R"(DefineExternal["TlvImport[ScoreHandle_Integer, Filename_String]", "{ScoreHandle, Filename}", 15])",
        R"(DefineExternal["TlvScaleFindActual[ScoreHandle_Integer]", "{ScoreHandle}", 16])",
        R"(DefineExternal["TlvScaleActualToTarget[ScoreHandle_Integer]", "{ScoreHandle}", 17])",
        R"(DefineExternal["TlvScaleTargetToActual[ScoreHandle_Integer]", "{ScoreHandle}", 18])",
        R"(DefineExternal["TlvSetNote[ScoreHandle_Integer, Subscript_Integer, Instrument_Real, Start_Real, Length_Real, Octave_Real, Decibels_Real, Pan_Real, Homogeneity_Real]", "{ScoreHandle, Subscript, Instrument, Start, Length, Octave, Decibels, Pan, Homogeneity}", 19])",
        R"(DefineExternal["TlvAddNote[ScoreHandle_Integer, Instrument_Real, Start_Real, Length_Real, Octave_Real, Decibels_Real, Pan_Real, Homogeneity_Real]", "{ScoreHandle, Instrument, Start, Length, Octave, Decibels, Pan, Homogeneity}", 20])",
        R"(DefineExternal["TlvExportArrangement[ScoreHandle_Integer, Filename_String]", "{ScoreHandle, Filename}", 21])",
        R"(DefineExternal["TlvSetArrangement[ScoreHandle_Integer, InstrumentNumber_Integer, InstrumentName_String]", "{ScoreHandle, InstrumentNumber, InstrumentName}", 22])",
        R"(DefineExternal["TlvAddInstrument[ScoreHandle_Integer, InstrumentName_String, InstrumentDefinition_String, MidiProgram_Integer]", "{ScoreHandle, InstrumentName, InstrumentDefinition, MidiProgram}", 23])",
        R"(DefineExternal["TlvSetInstrument[ScoreHandle_Integer, InstrumentNumber_Integer, InstrumentName_String, InstrumentDefinition_String, MidiProgram_Integer]", "{ScoreHandle, InstrumentNumber, InstrumentName, InstrumentDefinition, MidiProgram}", 24])",
        R"(DefineExternal["TlvImportFunctions[ScoreHandle_Integer, Filename_String]", "{ScoreHandle, Filename}", 25])",
        R"(DefineExternal["TlvOpen[ScoreHandle_Integer, Filename_String]", "{ScoreHandle, Filename}", 26])",
        R"(DefineExternal["TlvSetScoreList[ScoreHandle_Integer, ScoreList_List]", "{ScoreHandle, N[Flatten[ScoreList]]}", 27])",
        R"(DefineExternal["TlvAddScoreList[ScoreHandle_Integer, ScoreList_List]", "{ScoreHandle, N[Flatten[ScoreList]]}", 28])",
        "End",
    };
    EXPECT_EQ(run.output, expected);
}

TEST_F(TolvaneEndToEnd, ScoresAreCreatedFilledSavedAndDestroyed)
{
    // Reals print with a trailing point (12.), and calls without an answer print Null. A set of 5
    // for equal temperament reads back as 1. After g is destroyed, integer calls on it answer -1,
    // real calls answer -1., setters still print Null, and a second destroy answers -1. A save
    // into a missing folder answers -1.
    const HostRun run = runScript({
        {"h = TlvCreate[\"first.osc\"]", "1"},
        {"g = TlvCreate[\"second.osc\"]", "2"},
        {"TlvGetDivisionsPerOctave[h]", "12."},
        {"TlvSetDivisionsPerOctave[h, 19.]", "Null"},
        {"TlvGetDivisionsPerOctave[h]", "19."},
        {"TlvSetUseEqualTemperament[h, 5]", "Null"},
        {"TlvGetUseEqualTemperament[h]", "1"},
        {"TlvAddNote[h, 1., 0., 1., 8.25, 60., 0., 0.5]", "1"},
        // Integers do not match a _Real pattern: the call stays unevaluated.
        {"TlvAddNote[h, 1, 0, 1, 8, 60, 0, 0]", "TlvAddNote[1, 1, 0, 1, 8, 60, 0, 0]"},
        {"TlvSetNote[h, 3, 2., 1., 1., 9., 70., 0., 0.]", "4"},
        {"TlvSetScoreList[g, {{1, 0, 1, 8, 60, 0, 0}, {2, 1, 1, 9, 70, 0, 0}, 99}]", "0"},
        {"TlvGetNoteCount[g]", "2"},
        {"TlvAddScoreList[g, {}]", "0"},
        {"TlvAddInstrument[h, \"Flute\", \"a1 oscili 1000, 440, 1\", 65537]", "1"},
        {"TlvSetInstrument[h, 1, \"Oboe\", \"a1 oscili 900, 440, 1\", 68]", "0"},
        {"TlvSetInstrument[h, 0, \"Oboe\", \"a1 oscili 900, 440, 1\", 40000]", "1"},
        {"TlvSetInstrumentCount[h, 2]", "Null"},
        {"TlvGetInstrumentCount[h]", "2"},
        {"TlvSetArrangement[h, 0, \"Oboe\"]", "0"},
        {"TlvExportArrangement[h, \"arranged.orc\"]", "0"},
        {"TlvSetNoteCount[h, 1]", "0"},
        {"TlvGetNoteCount[h]", "1"},
        {"TlvScaleFindActual[h]", "Null"},
        {"TlvScaleActualToTarget[h]", "Null"},
        {"TlvScaleTargetToActual[h]", "Null"},
        {"TlvSave[h, \"first.osc\"]", "0"},
        {"TlvSave[h, \"first.xyz\"]", "0"},
        {"TlvSave[h, \"nowhere/first.osc\"]", "-1"},
        {"TlvOpen[g, \"first.osc\"]", "0"},
        {"TlvGetNoteCount[g]", "1"},
        {"TlvImport[g, \"first.osc\"]", "0"},
        {"TlvSetFilename[g, \"renamed.osc\"]", "Null"},
        {"TlvInitialize[g]", "Null"},
        {"TlvGetUseEqualTemperament[g]", "1"},
        {"TlvSetNoteCount[h, 2147483647]", "-1"},
        {"TlvGetNoteCount[h]", "1"},
        {"TlvDestroy[g]", "0"},
        {"TlvDestroy[g]", "-1"},
        {"TlvGetDivisionsPerOctave[g]", "-1."},
        {"TlvGetNoteCount[g]", "-1"},
        {"TlvSetDivisionsPerOctave[g, 5.]", "Null"},
        {"TlvSetScoreList[g, {1, 2, 3, 4, 5, 6}]", "-1"},
        {"TlvDoModal[g]", "-1"},
        {"TlvDoModal[0]", "-1"},
    });
    // The whole script must produce exactly two catch-all messages on standard error.
    EXPECT_EQ(occurrences(run.errors, CatchAll), 2u) << run.errors;
    // TlvSave to first.xyz answered 0 above, yet no such file may exist; the files that are
    // written land in the temporary working directory.
    EXPECT_TRUE(fs::exists("first.osc"));
    EXPECT_FALSE(fs::exists("first.xyz"));
    EXPECT_TRUE(fs::exists("arranged.orc"));
}

TEST_F(TolvaneEndToEnd, RenderingStartsCsoundAndAnswersItsStartResult)
{
    // Uses runHost directly because the third answer varies between runs. Only its range is
    // checked, after parsing it as a 32-bit integer.
    const HostRun run =
        runHost({BinDirectory + "/Tolvane"}, "h = TlvCreate[\"mix.osc\"]\n"
                                             "TlvAddNote[h, 1., 0., 1., 8., 60., 0., 0.]\n"
                                             "TlvOutputSoundfileMix[h]\n");
    ASSERT_EQ(run.output.size(), 3u) << run.errors;
    const std::optional<std::int32_t> started = morvane::framework::parseInt32(run.output[2]);
    ASSERT_TRUE(started) << run.output[2];
    EXPECT_GT(*started, 32);
    // Rendering mix.osc leaves files with the same stem and the .sco and .orc extensions.
    EXPECT_TRUE(fs::exists("mix.sco"));
    EXPECT_TRUE(fs::exists("mix.orc"));
}

// Calls the bridge cannot read are answered $Failed, call nothing, and the
// bridge answers the next call.
TEST_F(TolvaneEndToEnd, MalformedCallsAreAnsweredFailed)
{
    // Call[index, args] bypasses the patterns. 29 is one past the last row (rows 0 to 28). Row 19
    // needs 9 arguments but gets 8, and row 20 needs 8 but gets 7. 4294967297 is 2^32 + 1, beyond
    // a 32-bit integer. The final note count of 0 shows that none of the failed TlvSetNote or
    // TlvAddNote calls added anything.
    runScript({
        {"h = TlvCreate[\"m.osc\"]", "1"},
        {"Call[29, {h}]", "$Failed"},
        {"Call[-1, {h}]", "$Failed"},
        {"Call[19, {h, 0, 1., 2., 3., 4., 5., 6.}]", "$Failed"},
        {"Call[20, {h, 1., 0., 1., 8., 60., 0.}]", "$Failed"},
        {"Call[10, h]", "$Failed"},
        {"Call[\"10\", {h}]", "$Failed"},
        {"Call[10, {4294967297}]", "$Failed"},
        {"Call[27, {h, {1., 2, 3.}}]", "$Failed"},
        {"Call[10]", "$Failed"},
        {"Call[10, {h}]", "0"},
        {"TlvGetNoteCount[h]", "0"},
    });
}

TEST_F(TolvaneEndToEnd, AbortAndInterruptTurnTheAnswerOfTheCallInProgressIntoAbort)
{
    // During sends the message while the call runs. The aborted TlvAddNote still adds its note
    // (count 1). TlvSetDivisionsPerOctave has no answer, so it prints Null even when aborted, and
    // its value 24. sticks. A message sent between calls changes nothing after it.
    runScript({
        {"h = TlvCreate[\"a.osc\"]", "1"},
        {"During[TlvAddNote[h, 1., 0., 1., 8., 60., 0., 0.], \"abort\"]", "Abort[]"},
        {"TlvGetNoteCount[h]", "1"},
        {"During[TlvGetDivisionsPerOctave[h], \"interrupt\"]", "Abort[]"},
        {"During[TlvSetDivisionsPerOctave[h, 24.], \"abort\"]", "Null"},
        {"TlvGetDivisionsPerOctave[h]", "24."},
        {"During[TlvDoModal[0], \"abort\"]", "Abort[]"},
        {"Message[\"abort\"]", nullptr},
        {"Message[7]", nullptr},
        {"TlvGetNoteCount[h]", "1"},
    });
}

TEST_F(TolvaneEndToEnd, TerminateDuringACallAnswersAbortAndEndsTheBridge)
{
    // Once the bridge has ended, the next call prints $LinkClosed, and runScript still expects
    // mlhost to exit with status 0.
    runScript({
        {"h = TlvCreate[\"t.osc\"]", "1"},
        {"During[TlvGetNoteCount[h], \"terminate\"]", "Abort[]"},
        {"TlvGetNoteCount[h]", "$LinkClosed"},
    });
}

TEST_F(TolvaneEndToEnd, APacketThatIsNeitherCallNorResumeEndsTheBridge)
{
    // Before the stray packet, a call on handle 0 answers -1; after it the link is closed.
    runScript({
        {"TlvGetNoteCount[0]", "-1"},
        {"Packet[EvaluatePacket[1]]", nullptr},
        {"TlvGetNoteCount[0]", "$LinkClosed"},
    });
}

TEST_F(TolvaneEndToEnd, TheBridgeRefusesToActAsAFrontEnd)
{
    // Read[] prints the packet the bridge sends after the resume. The TextPacket is skipped, and
    // after the SuspendPacket the call on h is answered again (0 notes).
    runScript({
        {"h = TlvCreate[\"r.osc\"]", "1"},
        {"Packet[ResumePacket[\"parent\"]]", nullptr},
        {"Read[]", "EvaluatePacket[Module[{Set[me, $ParentLink]}, "
                   "CompoundExpression[Set[$ParentLink, \"parent\"], "
                   "Message[MessageName[$ParentLink, \"notfe\"], me], me]]]"},
        {"Packet[TextPacket[\"skipped\"]]", nullptr},
        {"Packet[SuspendPacket[]]", nullptr},
        {"TlvGetNoteCount[h]", "0"},
    });
}

TEST_F(TolvaneEndToEnd, StartedWithoutAHostTheBridgeEndsAfterSayingWhy)
{
    // With -Embedding and no link, the bridge exits 0 without writing any message that starts with
    // the program name.
    const HostRun embedded = runProgram({BinDirectory + "/Tolvane", "-Embedding"}, "");
    EXPECT_EQ(embedded.status, 0);
    EXPECT_EQ(embedded.errors.find("Tolvane: "), std::string::npos) << embedded.errors;

    const HostRun unlinked =
        runProgram({BinDirectory + "/Tolvane", "-linkname", "nobody", "-linkmode", "connect"}, "");
    EXPECT_EQ(unlinked.status, 0);
    EXPECT_EQ(occurrences(unlinked.errors, "Tolvane: No link is listening under that name."), 1u)
        << unlinked.errors;

    // No arguments at all give one invalid-arguments message; the exit status is not checked here.
    const HostRun wordless = runProgram({BinDirectory + "/Tolvane"}, "");
    EXPECT_EQ(occurrences(wordless.errors, "Tolvane: The link arguments are not valid"), 1u)
        << wordless.errors;
}

// The score server's registry cannot be written (its folder is a file):
// creation fails with the message, and the bridge goes on answering.
TEST_F(TolvaneEndToEnd, WithoutARegistryCreationFailsAndTheBridgeServesOn)
{
    // A plain file named blocker sits where the registry's folder would have to be.
    std::ofstream(m_directory.path() / "blocker") << "not a folder";
    // Overrides m_registry only for this test's scope; it must be set before runScript spawns the
    // host.
    const ScopedEnvironment unwritable("MORVANE_REGISTRY", m_directory.file("blocker/registry"));
    const HostRun run = runScript({
        {"TlvCreate[\"x.osc\"]", "0"},
        {"TlvDoModal[0]", "-1"},
        {"TlvCreate[\"y.osc\"]", "0"},
        {"TlvGetNoteCount[0]", "-1"},
    });
    const std::string cause =
        "Its registration could not be written: " + m_directory.file("blocker/registry") +
        " contains an invalid path.";
    EXPECT_EQ(occurrences(run.errors, creationFailure(cause)), 2u) << run.errors;
    // Only the two creation failures write messages, so the -1 answers of TlvDoModal and
    // TlvGetNoteCount add none.
    EXPECT_EQ(occurrences(run.errors, "Tolvane: "), 2u) << "the -1 answers show nothing";
}

// Copies a program or library of the build, pointing the library search
// path it was built with at a folder that does not exist, so that the copy
// finds only its neighbours.
void copyWithoutBuildSearchPath(const fs::path& from, const fs::path& to)
{
    // Patches the raw bytes of the file, replacing every "$ORIGIN:" + BinDirectory with a path of
    // the same length. For example, "/b/bin" (6 characters) becomes "/xxxxx", so no other offset
    // in the file moves. The copy can then only search $ORIGIN, its own folder.
    std::string bytes = fileText(from);
    const std::string buildPath = "$ORIGIN:" + BinDirectory;
    const std::string nowhere = "$ORIGIN:/" + std::string(BinDirectory.size() - 1, 'x');
    for (std::size_t at = bytes.find(buildPath); at != std::string::npos;
         at = bytes.find(buildPath, at))
        bytes.replace(at, buildPath.size(), nowhere);
    std::ofstream(to, std::ios::binary) << bytes;
    // owner_all includes execute permission, which the copied program needs to be spawned.
    fs::permissions(to, fs::perms::owner_all);
}

// A copy of the bridge in a folder without the score server, and a registry
// that names none: registration is skipped and creation fails.
TEST_F(TolvaneEndToEnd, WithoutTheScoreServerLibraryCreationFails)
{
    // Only Tolvane and the libmorvane_ libraries are copied, so no other library of the build sits
    // beside the copy.
    const fs::path alone = m_directory.path() / "alone";
    fs::create_directory(alone);
    copyWithoutBuildSearchPath(BinDirectory + "/Tolvane", alone / "Tolvane");
    for (const auto& entry : fs::directory_iterator(BinDirectory)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("libmorvane_"))
            copyWithoutBuildSearchPath(entry.path(), alone / name);
    }
    const HostRun run = runScript(
        {
            {"TlvCreate[\"x.osc\"]", "0"},
            {"TlvDoModal[0]", "-1"},
        },
        (alone / "Tolvane").string());
    // The cause names the folder of the copy, the one place the copy still searches.
    const std::string cause = "PALVERO.DLL, the library libpalvero.so, is not in " +
                              alone.string() + ", nor on the system's library path.";
    EXPECT_EQ(occurrences(run.errors, creationFailure(cause)), 1u) << run.errors;
    // The registry file in the temporary folder must not exist after the run.
    EXPECT_FALSE(fs::exists(m_directory.file("registry"))) << "nothing was registered";
}
