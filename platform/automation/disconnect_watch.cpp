#include "automation/disconnect_watch.h"

#include "framework/cancellation.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace morvane::automation {

namespace {

// How long a call runs before its client is watched, and how often the
// thread looks while calls come: short calls cost no hand-over between the
// threads, only an uncontended lock.
constexpr auto WatchDelay = std::chrono::milliseconds(10);
// Looks that find no call before the thread sleeps until the next one.
constexpr int IdleLooks = 10;

} // namespace

// Without the means to watch (no descriptor or thread left), calls simply
// run to their end.
DisconnectWatch::DisconnectWatch() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0)
        return;
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
    }
}

DisconnectWatch::~DisconnectWatch()
{
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_wake >= 0)
        ::close(m_wake);
}

DisconnectWatch::Scope::Scope(DisconnectWatch& watch, int descriptor) : m_watch(watch)
{
    m_watch.start(descriptor);
}

DisconnectWatch::Scope::~Scope()
{
    m_watch.stop();
}

void DisconnectWatch::start(int descriptor)
{
    bool sleeping = false;
    {
        const std::lock_guard lock(m_mutex);
        m_descriptor = descriptor;
        ++m_call;
        sleeping = m_sleeping;
    }
    if (sleeping)
        m_changed.notify_all();
}

// A wake is written only while the thread polls, and the thread takes it
// before it stops polling, so no wake is left over for the next watch.
void DisconnectWatch::stop()
{
    std::unique_lock lock(m_mutex);
    m_descriptor = -1;
    if (!m_polling)
        return;
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return !m_polling; });
}

void DisconnectWatch::run()
{
    std::unique_lock lock(m_mutex);
    std::uint64_t lastCall = m_call;
    int quietLooks = IdleLooks;
    while (true) {
        if (quietLooks == IdleLooks) {
            m_sleeping = true;
            m_changed.wait(lock, [&] { return m_quit || m_call != lastCall; });
            m_sleeping = false;
            quietLooks = 0;
        } else {
            m_changed.wait_for(lock, WatchDelay, [&] { return m_quit; });
        }
        if (m_quit)
            return;
        const bool sameCallRunning = m_descriptor >= 0 && m_call == lastCall;
        quietLooks = m_descriptor < 0 && m_call == lastCall ? quietLooks + 1 : 0;
        lastCall = m_call;
        if (sameCallRunning)
            watchUntilStopped(lock);
    }
}

// One call has run for a whole look: waits for its client to hang up, or
// for the call to end.
void DisconnectWatch::watchUntilStopped(std::unique_lock<std::mutex>& lock)
{
    m_polling = true;
    // No events asked for: poll reports a hang-up and errors all the same,
    // and data the client sends stays for the main thread to read.
    pollfd watched[] = {{m_descriptor, 0, 0}, {m_wake, POLLIN, 0}};
    lock.unlock();
    while (::poll(watched, 2, -1) < 0 && errno == EINTR) {
    }
    if (watched[0].revents & (POLLHUP | POLLERR))
        framework::requestCancellation();
    lock.lock();
    m_changed.wait(lock, [&] { return m_quit || m_descriptor < 0; });
    std::uint64_t wakes = 0;
    [[maybe_unused]] const ssize_t taken = ::read(m_wake, &wakes, sizeof wakes);
    m_polling = false;
    m_changed.notify_all();
}

} // namespace morvane::automation
