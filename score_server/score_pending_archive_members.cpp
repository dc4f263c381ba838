#include "automation/automation_exception.h"
#include "score.h"

// Members whose behaviour is not available yet fail their call with the
// internal application error.

namespace morvane::palvero {

using automation::AutomationException;

std::int32_t CScore::exportFile(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::importFile(std::string)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::loadFromInsideFile(std::string, std::int32_t&, std::int32_t&)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::saveToInsideFile(std::string, std::int32_t&, std::int32_t&)
{
    throw AutomationException::internalError();
}

std::int32_t CScore::open(std::string)
{
    throw AutomationException::internalError();
}

} // namespace morvane::palvero
