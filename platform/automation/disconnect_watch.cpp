#include "automation/disconnect_watch.h"

#include "framework/cancellation.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <system_error>
#include <unistd.h>

namespace morvane::automation {

DisconnectWatch::DisconnectWatch() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (m_wake < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    m_thread = std::thread([this] { run(); });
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
    m_thread.join();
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
    {
        const std::lock_guard lock(m_mutex);
        m_descriptor = descriptor;
    }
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
    while (true) {
        m_changed.wait(lock, [&] { return m_quit || m_descriptor >= 0; });
        if (m_quit)
            return;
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
}

} // namespace morvane::automation
