#include "automation/automation_exception.h"
#include "score.h"

// Members whose behaviour is not available yet fail their call with the
// internal application error.

namespace morvane::palvero {

using automation::AutomationException;

std::int32_t CScore::importMidi(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::exportMidi(std::string)
{
    throw AutomationException::internalError();
}

} // namespace morvane::palvero
