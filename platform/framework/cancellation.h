// A process-wide request to abandon the work in progress. A local server
// raises it when the client whose call is running has gone, or when the
// server is asked to end; nobody else does, so programs that serve no one
// never see it. Long loops (Brevok's rewriting and interpretation, reading a
// score archive, every file read through file_read.h or an ArchiveReader)
// call throwIfCancelled() between steps: the work then leaves
// by WorkCancelled, which only the dispatch layer catches, and the objects
// it used are released as for any other failure.
#pragma once

#include <exception>

namespace morvane::framework {

class WorkCancelled : public std::exception
{
public:
    const char* what() const noexcept override { return "the work was cancelled"; }
};

// Safe to call from a signal handler and from any thread.
void requestCancellation() noexcept;
void clearCancellation() noexcept;
bool cancellationRequested() noexcept;

// Throws WorkCancelled once cancellation was requested.
inline void throwIfCancelled()
{
    if (cancellationRequested())
        throw WorkCancelled();
}

} // namespace morvane::framework
