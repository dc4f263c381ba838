#pragma once

#include "automation/automation_exception.h"
#include "framework/archive_exception.h"
#include "framework/file_exception.h"

#include <cstdint>

namespace morvane::automation {

// Runs a file member for an automation caller: a file's or an archive's
// failure fails the call with its own message, which names the file, under
// the code of the internal application error that callers know.
template <class Member> std::int32_t namingFileFailures(Member member)
{
    try {
        return member();
    } catch (const framework::FileException& failure) {
        throw AutomationException(InternalApplicationError, failure.message());
    } catch (const framework::ArchiveException& failure) {
        throw AutomationException(InternalApplicationError, failure.message());
    }
}

} // namespace morvane::automation
