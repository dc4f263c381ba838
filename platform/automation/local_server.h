// The server side of local servers: a program that serves the objects of
// one class to clients in other processes over a Unix-domain socket.
#pragma once

#include "automation/guid.h"
#include "automation/interfaces.h"

#include <chrono>

namespace morvane::automation {

struct LocalServerOptions
{
    // How long a server waits for its first client before it ends.
    std::chrono::milliseconds firstClientTimeout = std::chrono::seconds(60);
};

// Serves objects of the class clsid, made by `factory`, to every client that
// connects, one request at a time on the calling thread. Each client's calls
// run in that client's current directory and with its file-creation mask
// (umask), so the files they create are the client's own; since both belong
// to the whole process, no other thread of the server may create files
// while it serves. A client that disconnects
// releases every reference it held; one that hangs up during a call has the
// call cancelled (framework/cancellation.h) and gets no answer. Ends once
// the last object is released and no client is connected (or no client came
// in time), or on SIGTERM, SIGINT or SIGHUP, removing its socket, and
// returns 0; at once with 0 when another server of the class is already
// running; with 1 when it cannot listen.
int serveLocalServerClass(const Guid& clsid, ClassFactory& factory,
                          const LocalServerOptions& options = {});

} // namespace morvane::automation
