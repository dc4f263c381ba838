/*
 * Installs one handler for SIGTERM, SIGINT and SIGHUP. The handler records the request, asks for
 * cancellation and writes a byte to a pipe so that a poll loop wakes. The handler and the object
 * share only two atomics, and the constructor sets both before it installs the handler. The
 * destructor puts the previous handlers back.
 */
#include "automation/termination_signals.h"

#include "framework/cancellation.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace morvane::automation {

namespace {

// The order of these signals matches m_previous, which has room for exactly three.
constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};

// What the handler touches: lock-free atomics and a write, all safe in a
// signal handler.
std::atomic<bool> terminationRequested{false};
std::atomic<int> wakeDescriptor{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void onTerminationSignal(int)
{
    // write may change errno, so the handler restores it for the code the signal interrupted.
    const int savedErrno = errno;
    terminationRequested.store(true);
    framework::requestCancellation();
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor.load(), &byte, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals()
{
    // Non-blocking, so that when the pipe is full the handler's write fails instead of blocking.
    // Close-on-exec keeps the pipe out of child programs. If pipe2 fails, both ends are -1.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_pipe[0] = m_pipe[1] = -1;
    terminationRequested = false;
    wakeDescriptor = m_pipe[1];
    struct sigaction action
    {
    };
    action.sa_handler = onTerminationSignal;
    ::sigemptyset(&action.sa_mask);
    // Interrupted system calls go on; a second signal ends the process.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &action, &m_previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    // The old handlers are restored before the pipe closes, so no handler can write to a
    // descriptor that has already been closed.
    for (std::size_t i = 0; i < std::size(Signals); ++i)
        ::sigaction(Signals[i], &m_previous[i], nullptr);
    wakeDescriptor = -1;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

bool TerminationSignals::requested() const
{
    return terminationRequested.load();
}

} // namespace morvane::automation
