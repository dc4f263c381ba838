/*
 * One atomic slot holds the pending exit code. A later post replaces an unread one, and taking it
 * swaps NoRequest back so it is read once.
 */
#include "framework/quit_request.h"

#include <atomic>

namespace morvane::framework {

namespace {

constexpr int NoRequest = -1;
std::atomic<int> postedExitCode{NoRequest};

} // namespace

void postQuitRequest(int exitCode)
{
    // Negative codes become 0, so no posted code can equal NoRequest.
    postedExitCode = exitCode < 0 ? 0 : exitCode;
}

std::optional<int> takeQuitRequest()
{
    const int code = postedExitCode.exchange(NoRequest);
    if (code == NoRequest)
        return std::nullopt;
    return code;
}

} // namespace morvane::framework
