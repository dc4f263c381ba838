// morvane-script FILE: runs a script against automation objects; "-" reads
// the script from standard input, line by line as it comes.

#include "automation/script_host/interpreter.h"
#include "framework/file_read.h"

#include <exception>
#include <iostream>
#include <streambuf>
#include <string_view>

namespace {

constexpr int CannotRun = 2;

// The most that a script file may hold; a larger one is refused before it is read.
constexpr std::uint64_t ScriptFileLimit = 256 * morvane::framework::kMebibyte;

constexpr std::string_view Usage =
    "usage: morvane-script FILE\n"
    "       morvane-script -        (the script from standard input)\n"
    "Runs a script against automation objects. Exit status: 0 when every line\n"
    "ran, 1 after a syntax error or a failed statement (unknown objects and\n"
    "members, failed calls), 2 for a wrong command line or a script file that\n"
    "cannot be read.\n";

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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << Usage;
        return CannotRun;
    }
    const std::string path = argv[1];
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
