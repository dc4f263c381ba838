// Where local servers listen, and the plain socket operations that clients
// and servers share.
#pragma once

#include "automation/guid.h"

#include <optional>
#include <string>
#include <string_view>

namespace morvane::automation::local_server {

// The private directory of the sockets: $XDG_RUNTIME_DIR/morvane, else
// /tmp/morvane-UID. Created with mode 0700 when missing; nothing when it
// cannot be made, is no directory of this user's, or is open to others.
std::optional<std::string> socketDirectory();

// The socket a class's server listens on, and the lock the one server of
// the class holds while it runs.
std::string socketPath(const std::string& directory, const Guid& clsid);
std::string lockPath(const std::string& directory, const Guid& clsid);

// The log that a server started for a client writes its standard output
// and standard error to: $XDG_STATE_HOME/morvane/NAME.log, else
// ~/.local/state/morvane/NAME.log, where NAME is the program's file name.
// The directory is made (mode 0700) when missing; "/dev/null" when it
// cannot be.
std::string serverLogPath(const std::string& programPath);

// A connected stream socket, or -1 with errno set.
int connectTo(const std::string& path);

// Writes all bytes, waiting while the socket is full; false when the peer
// is gone.
bool sendAll(int descriptor, std::string_view bytes);

// Reads one whole message and gives its payload; nothing when the peer is
// gone or announces a message longer than the protocol allows.
std::optional<std::string> receiveMessage(int descriptor);

} // namespace morvane::automation::local_server
