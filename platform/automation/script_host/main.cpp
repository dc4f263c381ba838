// morvane-script FILE: runs a script against automation objects; "-" reads
// the script from standard input.

#include "automation/script_host/interpreter.h"

#include <exception>
#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: morvane-script FILE (or - for standard input)\n";
        return 1;
    }
    const std::string_view path = argv[1];
    try {
        morvane::script::Interpreter interpreter(std::cout, std::cerr);
        if (path == "-")
            return interpreter.run(std::cin);
        std::ifstream script{std::string(path)};
        if (!script) {
            std::cerr << "morvane-script: cannot open " << path << '\n';
            return 1;
        }
        return interpreter.run(script);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "morvane-script: " << error.what() << '\n';
        return 1;
    }
}
