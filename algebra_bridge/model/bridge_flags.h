// The two flags through which the user and the host stop the bridge: done
// ends the service of the link, abort turns the answer of the call in
// progress into Abort[].
#pragma once

#include <cstdint>

namespace morvane::tolvane {

struct BridgeFlags
{
    bool done = false;
    bool abort = false;

    // Terminate sets both; interrupt and abort set abort; other codes do nothing.
    void handleLinkMessage(std::int32_t code);
    // The user closed the icon window.
    void iconWindowClosed();
};

} // namespace morvane::tolvane
