/*
 * Counts holds per thread: the first one blocks SIGXFSZ only when its action is the default, and
 * the last one discards a pending SIGXFSZ and unblocks it, but only when the first did the
 * blocking.
 */
#include "framework/file_size_signal.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace morvane::framework {

namespace {

thread_local int holdsOnThisThread = 0;
thread_local bool blockedHere = false;

sigset_t fileSizeSignal()
{
    sigset_t signals;
    ::sigemptyset(&signals);
    ::sigaddset(&signals, SIGXFSZ);
    return signals;
}

} // namespace

FileSizeSignalHold::FileSizeSignalHold()
{
    if (holdsOnThisThread++ > 0) {
        return;
    }
    struct sigaction action
    {
    };
    if (::sigaction(SIGXFSZ, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) {
        return;
    }
    const sigset_t signals = fileSizeSignal();
    sigset_t previous;
    if (::pthread_sigmask(SIG_BLOCK, &signals, &previous) == 0) {
        // A signal that was already blocked before the hold stays blocked when the hold ends.
        blockedHere = ::sigismember(&previous, SIGXFSZ) == 0;
    }
}

FileSizeSignalHold::~FileSizeSignalHold()
{
    if (--holdsOnThisThread > 0 || !blockedHere) {
        return;
    }
    blockedHere = false;
    const sigset_t signals = fileSizeSignal();
    sigset_t pending;
    if (::sigpending(&pending) == 0 && ::sigismember(&pending, SIGXFSZ) == 1) {
        // A zero timeout takes the pending signal without waiting, so unblocking cannot deliver
        // it.
        const timespec now{};
        ::sigtimedwait(&signals, nullptr, &now);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

} // namespace morvane::framework
