#include "framework/tests/temporary_directory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

using morvane::framework::test_support::TemporaryDirectory;

namespace {

struct ProgramRun
{
    int status = -1;
    std::string output;
    std::string errors;
};

std::string readFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

// Runs morvane-script with `arguments` (already quoted for the shell), an
// empty registry in the temporary directory, and its output kept in files there.
ProgramRun runProgram(const TemporaryDirectory& directory, const std::string& arguments)
{
    const std::string command = "MORVANE_REGISTRY='" + directory.file("registry") + "' '" +
                                MORVANE_SCRIPT_PROGRAM + "' " + arguments + " >'" +
                                directory.file("stdout") + "' 2>'" + directory.file("stderr") + "'";
    const int status = std::system(command.c_str());
    ProgramRun run;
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
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "start 12\n"
                          "error 429: ActiveX component can't create object\n"
                          "error 424: Object required\n"
                          "end\n");
    EXPECT_EQ(run.errors, "");
}

TEST(ScriptProgram, ReadsStandardInputForADash)
{
    TemporaryDirectory directory;
    writeFile(directory.file("script.vbs"), "Echo \"from input\"\nEcho )\nEcho \"not run\"\n");
    const ProgramRun run = runProgram(directory, "- <'" + directory.file("script.vbs") + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "from input\n");
    EXPECT_EQ(run.errors, "line 2: expected an expression, found \")\"\n");
}

TEST(ScriptProgram, AMissingFileOrArgumentFails)
{
    TemporaryDirectory directory;
    const ProgramRun missing = runProgram(directory, "'" + directory.file("absent.vbs") + "'");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output, "");
    EXPECT_NE(missing.errors.find("absent.vbs"), std::string::npos) << missing.errors;

    const ProgramRun noArgument = runProgram(directory, "");
    EXPECT_EQ(noArgument.status, 1);
    EXPECT_NE(noArgument.errors.find("usage"), std::string::npos) << noArgument.errors;
}
