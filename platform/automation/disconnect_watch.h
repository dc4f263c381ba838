// Notices, while a call runs on the main thread, that the client who made it
// has closed its connection, so that the call can be abandoned.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace morvane::automation {

// A thread that, for as long as a descriptor is being watched, waits for its
// peer to hang up and then requests cancellation (framework/cancellation.h).
// Only a connection closed on both sides counts: a client that is slow to
// send or to read is not touched. The watch begins a few milliseconds into
// a call, so short calls run as if there were none.
class DisconnectWatch
{
public:
    DisconnectWatch();
    ~DisconnectWatch();

    DisconnectWatch(const DisconnectWatch&) = delete;
    DisconnectWatch& operator=(const DisconnectWatch&) = delete;

    // Watches one connection for its own lifetime; once it ends, the thread
    // no longer looks at the descriptor.
    class Scope
    {
    public:
        Scope(DisconnectWatch& watch, int descriptor);
        ~Scope();

        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        DisconnectWatch& m_watch;
    };

private:
    void run();
    void watchUntilStopped(std::unique_lock<std::mutex>& lock);
    void start(int descriptor);
    void stop();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    // The descriptor of the running call, or -1, and the number of the call.
    int m_descriptor = -1;
    std::uint64_t m_call = 0;
    // The thread waits for the next call, which must wake it.
    bool m_sleeping = false;
    // The thread is polling; a stop must wake it and wait.
    bool m_polling = false;
    bool m_quit = false;
    // Wakes the thread out of its poll.
    int m_wake = -1;
    std::thread m_thread;
};

} // namespace morvane::automation
