/*
 * Tests the morvane-script program end to end. Each test runs the program through the shell, with
 * a registry path inside a fresh temporary directory, and captures its standard output, standard
 * error and exit status in files there. A test writes a script file, then either names it as the
 * argument or passes a dash and feeds the script on standard input. It then compares the captured
 * text and status. The expected statuses are 0 when every line ran, 1 when a line failed or output
 * could not be written, and 2 for a file or argument the program cannot use.
 */
#include "framework/tests/temporary_directory.h"

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

using morvane::framework::test_support::TemporaryDirectory;

namespace {

// What one run left behind. status stays -1 when the shell could not be started or the program did
// not exit normally, for example when a signal ended it.
struct ProgramRun
{
    int status = -1;
    std::string output;
    std::string errors;
};

// Reads the whole file into a string. A file that cannot be opened reads as an empty string, and
// that is how a stdout file that was never written counts as no output.
std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    // Creates the file or truncates it. A failure to open it writes nothing and is not reported.
    std::ofstream(path) << text;
}

// Runs morvane-script with `arguments` (already quoted for the shell), an
// empty registry in the temporary directory, and its output kept in files
// there, or its standard output sent to `outputTo`.
ProgramRun runProgram(const TemporaryDirectory& directory, const std::string& arguments,
                      const std::string& outputTo = "")
{
    // When outputTo is given, standard output goes there and the directory's stdout file is left
    // untouched.
    const std::string output = outputTo.empty() ? directory.file("stdout") : outputTo;
    // Every path is wrapped in single quotes for the shell. MORVANE_REGISTRY points the program at
    // a registry file that exists only if the test writes one.
    const std::string command = "MORVANE_REGISTRY='" + directory.file("registry") + "' '" +
                                MORVANE_SCRIPT_PROGRAM + "' " + arguments + " >'" + output +
                                "' 2>'" + directory.file("stderr") + "'";
    // std::system returns -1 when no shell could be started; otherwise it returns a wait status to
    // decode.
    const int status = std::system(command.c_str());
    ProgramRun run;
    // WEXITSTATUS is meaningful only after a normal exit. A run ended by a signal keeps status -1,
    // which fails EXPECT_GT(run.status, 0) in the nesting test.
    if (status != -1 && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    run.output = readFile(directory.file("stdout"));
    run.errors = readFile(directory.file("stderr"));
    return run;
}

} // namespace

TEST(ScriptProgram, RunsAScriptFileAgainstTheRegistry)
{
    TemporaryDirectory directory;
    writeFile(directory.file("script.vbs"), "Echo \"start\", 1 & 2\n"
                                            "Set o = CreateObject(\"Morvane.NotRegistered\")\n"
                                            "o.Go\n"
                                            "Echo \"end\"\n");
    const ProgramRun run = runProgram(directory, "'" + directory.file("script.vbs") + "'");
    // Every line ran, but two failed.
    EXPECT_EQ(run.status, 1);
    // Runtime errors appear on standard output, between the lines around them, not on standard
    // error. 1 & 2 joins the two numbers as the text 12, shown after "start" and a space.
    EXPECT_EQ(run.output, "start 12\n"
                          "error 429: ActiveX component can't create object: "
                          "'Morvane.NotRegistered'. Creating it from the registry " +
                              directory.file("registry") +
                              " failed: Invalid class string.\n"
                              "error 424: Object required\n"
                              "end\n");
    EXPECT_EQ(run.errors, "");
}

// A failed CreateObject names the object, the file at fault and why: a
// registry that cannot be read, one without the class, a library that does
// not load, a server program that does not start.
TEST(ScriptProgram, AFailedCreationSaysWhy)
{
    TemporaryDirectory directory;
    const std::string registry = directory.file("registry");
    const std::string clsid = "{6D0A3E21-5B7C-4F7E-9B1A-2C3D4E5F6A7B}";
    // registered(kind, server) returns a maker that writes two tab-separated entries, one per
    // line. The first maps the identifier to clsid; the second maps the class's kind key
    // (InProcServer32 or LocalServer32) to server.
    const auto registered = [&](const std::string& kind, const std::string& server) {
        return [=] {
            writeFile(registry, "MORVANE.TEST\\CLSID\t" + clsid + "\nCLSID\\" + clsid + "\\" +
                                    kind + "\t" + server + "\n");
        };
    };
    // A file named like a shared library that holds plain text.
    const std::string library = directory.file("libnot-a-library.so");
    writeFile(library, "not a library");
    ::dlopen(library.c_str(), RTLD_NOW);
    // dlerror after this dlopen, which is expected to fail, yields the loader's own message for
    // the file. The program must report exactly that text, whatever this platform's loader says.
    const std::string loaderText = ::dlerror();
    // This path is never created, so the server program cannot start.
    const std::string program = directory.file("no-such-server");
    const struct
    {
        const char* name;
        std::function<void()> makeRegistry;
        std::string cause;
    } cases[] = {
        {"a folder in the registry's place", [&] { std::filesystem::create_directory(registry); },
         "The registry could not be read: Access to " + registry + " was denied."},
        {"a registry larger than any",
         [&] {
             // Resizing pads the file with zero bytes to 2 MiB, past the 1 MiB limit named in the
             // expected message, without writing any entries.
             writeFile(registry, "");
             std::filesystem::resize_file(registry, 2 * 1024 * 1024);
         },
         "The registry could not be read: " + registry +
             " was not read: it is larger than 1 MiB, the most that a file of its kind holds."},
        {"a registry without the class", [&] { writeFile(registry, ""); },
         "Creating it from the registry " + registry + " failed: Invalid class string."},
        {"a library that does not load", registered("InProcServer32", library),
         library + " could not be loaded: " + loaderText},
        {"a server program that does not start", registered("LocalServer32", program),
         "Creating it through its server program " + program + " failed: Server execution failed."},
    };
    writeFile(directory.file("create.vbs"), "Set o = CreateObject(\"MORVANE.TEST\")\n");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all clears what the previous case left, whether a file or a folder, so each case
        // starts with no registry.
        std::filesystem::remove_all(registry);
        c.makeRegistry();
        const ProgramRun run = runProgram(directory, "'" + directory.file("create.vbs") + "'");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.output, "error 429: ActiveX component can't create object: 'MORVANE.TEST'. " +
                                  c.cause + "\n");
    }
}

TEST(ScriptProgram, ReadsStandardInputForADash)
{
    TemporaryDirectory directory;
    writeFile(directory.file("script.vbs"), "Echo \"from input\"\nEcho )\nEcho \"not run\"\n");
    // The dash makes the program read the script from standard input, which the shell fills from
    // the file.
    const ProgramRun run = runProgram(directory, "- <'" + directory.file("script.vbs") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "from input\n");
    EXPECT_EQ(run.errors, "line 2: expected an expression, found \")\"\n");
}

TEST(ScriptProgram, AMissingFileOrArgumentFails)
{
    TemporaryDirectory directory;
    const ProgramRun missing = runProgram(directory, "'" + directory.file("absent.vbs") + "'");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.output, "");
    EXPECT_EQ(missing.errors,
              "morvane-script: " + directory.file("absent.vbs") + " was not found.\n");

    // With no argument, only the presence of "usage" in the error text is checked, not its exact
    // wording.
    const ProgramRun noArgument = runProgram(directory, "");
    EXPECT_EQ(noArgument.status, 2);
    EXPECT_NE(noArgument.errors.find("usage"), std::string::npos) << noArgument.errors;
}

TEST(ScriptProgram, ItsExitStatusTellsHowTheScriptEnded)
{
    TemporaryDirectory directory;
    // A folder named like a script. Reading it must fail with status 2 and an access message.
    std::filesystem::create_directory(directory.file("folder.vbs"));
    struct Case
    {
        const char* name;
        std::string script;
        int status;
    };
    // Each case runs once from a file and once from standard input, and both runs must give the
    // same status. A failed CreateObject still ends in 1 even though the line after it runs.
    const Case cases[] = {
        {"every line ran", "x = 1\nEcho x\n", 0},
        {"syntax error", "Echo (\n", 1},
        {"failed call", "Set o = CreateObject(\"NO.SUCH\")\nEcho \"on\"\n", 1},
        {"unknown object", "missing.Go\n", 1},
        {"unknown procedure", "Frobnicate 1\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(directory.file("script.vbs"), c.script);
        EXPECT_EQ(runProgram(directory, "'" + directory.file("script.vbs") + "'").status, c.status);
        EXPECT_EQ(runProgram(directory, "- <'" + directory.file("script.vbs") + "'").status,
                  c.status);
    }
    const ProgramRun folder = runProgram(directory, "'" + directory.file("folder.vbs") + "'");
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.errors,
              "morvane-script: Access to " + directory.file("folder.vbs") + " was denied.\n");
    // Two file arguments are refused with status 2.
    EXPECT_EQ(runProgram(directory, "a.vbs b.vbs").status, 2);
}

// However deep a script nests, the host ends with a syntax error and a
// failure status, never with a signal: deep expressions are refused, and
// the language has no If, For or Sub blocks to nest.
TEST(ScriptProgram, DeeplyNestedScriptsEndWithASyntaxError)
{
    const auto repeated = [](std::string_view text, int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += text;
        return out;
    };
    // 100000 nested parentheses exceed the 256-level limit, and the parser reports this as a
    // syntax error. In the other cases, If, For and Sub are not keywords. Each is read as a name
    // that must be followed by = or ., so every script is rejected on its first line.
    const struct
    {
        std::string script;
        std::string error;
    } cases[] = {
        {"x = " + repeated("(", 100000) + "1" + repeated(")", 100000) + "\n",
         "line 1: nesting is too deep (more than 256 levels)\n"},
        {repeated("If x Then\n", 20000) + repeated("End If\n", 20000),
         "line 1: expected \"=\" or \".\" after \"If\", found \"x\"\n"},
        {repeated("For i = 1 To 2\n", 20000) + repeated("Next\n", 20000),
         "line 1: expected \"=\" or \".\" after \"For\", found \"i\"\n"},
        {repeated("Sub s\n", 20000) + repeated("End Sub\n", 20000),
         "line 1: expected \"=\" or \".\" after \"Sub\", found \"s\"\n"},
    };
    for (const auto& c : cases) {
        // A fresh directory for each case, so no registry or output carries over.
        TemporaryDirectory directory;
        writeFile(directory.file("nested.vbs"), c.script);
        const ProgramRun run = runProgram(directory, "'" + directory.file("nested.vbs") + "'");
        EXPECT_GT(run.status, 0) << c.error;
        EXPECT_EQ(run.errors, c.error);
    }
}

TEST(ScriptProgram, HelpAndOutputThatCannotBeWritten)
{
    TemporaryDirectory directory;
    writeFile(directory.file("echo.vbs"), "Echo \"hello\"\n");
    writeFile(directory.file("quiet.vbs"), "x = 1\n");
    // Writes to /dev/full fail with no space left. The program must report the lost output on
    // standard error and end with status 1.
    const std::string lost = "morvane-script: Disk full while accessing standard output.\n";
    const struct
    {
        std::string arguments;
        std::string outputTo;
        int status;
        bool usage;
        std::string errors;
    } cases[] = {
        {"--help", "", 0, true, ""},
        {"-h", "", 0, true, ""},
        {"--help", "/dev/full", 1, false, lost},
        {"'" + directory.file("echo.vbs") + "'", "/dev/full", 1, false, lost},
        {"- <'" + directory.file("echo.vbs") + "'", "/dev/full", 1, false, lost},
        // Nothing to write, nothing lost.
        {"'" + directory.file("quiet.vbs") + "'", "/dev/full", 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments + " >" + c.outputTo);
        // A case that sends output to /dev/full never writes the stdout file, so the file left by
        // an earlier case is removed first and reads as empty.
        std::filesystem::remove(directory.file("stdout"));
        const ProgramRun run = runProgram(directory, c.arguments, c.outputTo);
        EXPECT_EQ(run.status, c.status);
        // The help text goes to standard output and starts with the usage line. It can be checked
        // only in cases whose output is captured in the file.
        EXPECT_EQ(run.output.starts_with("usage: morvane-script FILE\n"), c.usage) << run.output;
        EXPECT_EQ(run.errors, c.errors);
    }
}
