// Keeps two renders from writing one sound file at the same time.
#pragma once

#include <string>

namespace morvane::framework {

// The lock is an abstract Unix socket bound to a name made from the sound
// file's full path. It belongs to whoever holds the socket's descriptor: the
// render's processes inherit it, so it lasts exactly as long as the last of
// them runs, however they end, and nothing is left behind on disk.
class RenderLock
{
public:
    // Takes the lock for soundFile (relative to the current directory). It
    // is busy when a running render holds it; no lock is taken, and none is
    // needed, for an empty name or a file whose directory does not exist.
    static RenderLock take(const std::string& soundFile);

    RenderLock(RenderLock&& other) noexcept;
    RenderLock& operator=(RenderLock&& other) noexcept;
    RenderLock(const RenderLock&) = delete;
    RenderLock& operator=(const RenderLock&) = delete;
    // Lets go of this process's hold; inherited descriptors keep the lock.
    ~RenderLock();

    bool busy() const { return m_busy; }
    // The descriptor that holds the lock, for the render's processes to
    // inherit; -1 when none is held.
    int descriptor() const { return m_descriptor; }

private:
    RenderLock(int descriptor, bool busy) : m_descriptor(descriptor), m_busy(busy) {}

    int m_descriptor = -1;
    bool m_busy = false;
};

// The window of a running render listens on a second socket named after its
// sound file, so that a render refused because of it can bring it forward.
// Returns the listening descriptor (non-blocking), or -1 when another
// window listens for that file or none can.
int listenForRenderCalls(const std::string& soundFile);

// Asks the window that renders soundFile, if one listens, to come forward:
// connects and hangs up at once, never waiting.
void callRenderWindow(const std::string& soundFile);

} // namespace morvane::framework
