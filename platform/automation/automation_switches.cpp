/*
 * Joins the arguments, each followed by a blank, and reports whether /Embedding, -Embedding,
 * /Automation or -Automation appears anywhere in that text, with case as given.
 */
#include "automation/automation_switches.h"

namespace morvane::automation {

bool startedForAutomation(const std::vector<std::string>& arguments)
{
    std::string commandLine;
    for (const std::string& argument : arguments)
        commandLine += argument + ' ';
    for (const char* option : {"Embedding", "Automation"})
        for (const char* prefix : {"/", "-"})
            if (commandLine.find(std::string(prefix) + option) != std::string::npos)
                return true;
    return false;
}

} // namespace morvane::automation
