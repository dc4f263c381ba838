/*
 * Gives CScore's Csound members their bodies: the command, the score and orchestra names, the mix,
 * and the score, orchestra, arrangement and functions transfers.
 */
#include "automation/automation_exception.h"
#include "score.h"

// Members whose behaviour is not available yet fail their call with the
// internal application error.

namespace morvane::palvero {

using automation::AutomationException;

// Every member here throws before returning, so a client that calls any of them through the member
// table gets the automation error instead of a value.
std::string CScore::csoundCommand()
{
    throw AutomationException::internalError();
}

std::string CScore::scoreFilename()
{
    throw AutomationException::internalError();
}

std::string CScore::orchestraFilename()
{
    throw AutomationException::internalError();
}

// The tests for the mix expect a start result from this member, so they need a build in which it
// does not throw.
std::int32_t CScore::outputSoundfileMix()
{
    throw AutomationException::internalError();
}

std::int32_t CScore::importScore(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::importOrchestra(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::exportOrchestra(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::exportScore(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::exportArrangement(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::importFunctions(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::exportFunctions(std::string)
{
    throw AutomationException::internalError();
}

} // namespace morvane::palvero
