// morvane-script FILE: runs a script against automation objects; "-" reads
// the script from standard input, line by line as it comes.

#include "automation/script_host/interpreter.h"
#include "framework/file_read.h"
#include "framework/standard_output.h"

#include <exception>
#include <iostream>
#include <streambuf>
#include <string_view>

namespace {

constexpr int CannotRun = 2;
constexpr std::string_view Program = "morvane-script";

// The most that a script file may hold; a larger one is refused before it is read.
constexpr std::uint64_t ScriptFileLimit = 256 * morvane::framework::kMebibyte;

constexpr std::string_view Usage =
    "usage: morvane-script FILE\n"
    "       morvane-script -        (the script from standard input)\n"
    "Runs a script against automation objects. Exit status: 0 when every line\n"
    "ran, 1 after a syntax error, a failed statement (unknown objects and\n"
    "members, failed calls) or output that could not be written, 2 for a\n"
    "wrong command line or a script file that cannot be read.\n";

// Reads the bytes of a file read whole, in place.
class HeldBytes : public std::streambuf
{
public:
    explicit HeldBytes(std::string_view bytes)
    {
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

int runScript(const std::string& path)
{
    morvane::framework::FileContent script;
    try {
        if (path != "-")
            script = morvane::framework::readWholeFile(path, ScriptFileLimit);
    } catch (const std::exception& failure) {
        std::cerr << "morvane-script: " << failure.what() << '\n';
        return CannotRun;
    }
    try {
        morvane::script::Interpreter interpreter(std::cout, std::cerr);
        if (path == "-")
            return interpreter.run(std::cin);
        HeldBytes bytes(script.text());
        std::istream lines(&bytes);
        return interpreter.run(lines);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "morvane-script: " << error.what() << '\n';
        return morvane::script::Interpreter::ScriptFailed;
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << Usage;
        return CannotRun;
    }
    morvane::framework::CheckedStandardOutput output(Program);
    const std::string argument = argv[1];
    int status = 0;
    if (argument == "--help" || argument == "-h")
        std::cout << Usage;
    else
        status = runScript(argument);
    if (!output.finish())
        return morvane::script::Interpreter::ScriptFailed;
    return status;
}
