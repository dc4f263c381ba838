// The signals that ask a server to end: SIGTERM, SIGINT and SIGHUP.
#pragma once

#include <csignal>

namespace morvane::automation {

// For its lifetime, the first of these signals does not end the process
// but records the request, requests cancellation of the call that runs (see
// framework/cancellation.h) and makes descriptor() readable, so that the
// server can end in good order. A second signal takes the default action
// and ends the process at once.
class TerminationSignals
{
public:
    TerminationSignals();
    ~TerminationSignals();

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool requested() const;
    // Readable once a signal came; for poll.
    int descriptor() const { return m_pipe[0]; }

private:
    int m_pipe[2] = {-1, -1};
    struct sigaction m_previous[3] = {};
};

} // namespace morvane::automation
