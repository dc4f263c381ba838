// mlhost: stands in for the computer-algebra system on the other end of a
// link. It listens on a new link, starts a program with the words that name
// the link, reads the external functions the program installs and then
// evaluates calls read from standard input, one a line (see HostSession).
//
//   mlhost [--list] PROGRAM [ARGS...]
//
// With --list it prints the definitions, then "End", and ends the program.
// At the end of input it sends the terminate message, waits for the program
// to end, and exits 0.

#include "host/child_program.h"
#include "host/host_session.h"
#include "mathlink/environment.h"
#include "mathlink/link.h"

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

using namespace morvane::mathlink;

namespace {

int usage()
{
    std::cerr << "usage: mlhost [--list] PROGRAM [ARGS...]\n";
    return 2;
}

int failure(const std::string& text)
{
    std::cerr << "mlhost: " << text << '\n';
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const bool list = argc > 1 && std::strcmp(argv[1], "--list") == 0;
    if (list)
        ++first;
    if (first >= argc)
        return usage();

    const std::optional<Environment> environment = Environment::initialize();
    if (!environment)
        return failure("the link directory cannot be made private");
    LinkError error = LinkError::Ok;
    const std::vector<std::string> listen{"-linkmode", "listen"};
    std::unique_ptr<Link> link = Link::open(*environment, listen, error);
    if (!link)
        return failure(errorText(error));

    std::vector<std::string> programArguments(argv + first, argv + argc);
    programArguments.insert(programArguments.end(),
                            {"-linkname", link->name(), "-linkmode", "connect"});
    std::optional<host::ChildProgram> program = host::ChildProgram::start(programArguments);
    if (!program)
        return failure("cannot start " + programArguments.front());
    // A wait on the link ends when the program does.
    link->setYieldFunction([&program] { return program->hasEnded(); });

    if (!link->connect()) {
        const std::string reason = errorText(link->error());
        link->close();
        program->waitForEnd();
        return failure(programArguments.front() + " did not connect: " + reason);
    }

    host::HostSession session(*link, std::cout);
    std::string definitionError;
    if (!session.readDefinitions(definitionError)) {
        session.finish();
        program->waitForEnd();
        return failure(definitionError);
    }
    if (list) {
        for (const host::ExternalDefinition& definition : session.definitions())
            std::cout << host::inputForm(definition.definition) << '\n';
        std::cout << "End" << std::endl;
    } else {
        for (std::string line; std::getline(std::cin, line);)
            session.runLine(line);
    }
    session.finish();
    program->waitForEnd();
    return 0;
}
