/*
 * Turns link messages and the closing of the icon window into the two flags that the link loop
 * reads.
 */
#include "model/bridge_flags.h"

#include "mathlink/packet_codes.h"

namespace morvane::tolvane {

void BridgeFlags::handleLinkMessage(std::int32_t code)
{
    // Codes with no case here leave both flags unchanged.
    switch (static_cast<mathlink::LinkMessage>(code)) {
    case mathlink::LinkMessage::Terminate:
        done = true;
        abort = true;
        break;
    case mathlink::LinkMessage::Interrupt:
    case mathlink::LinkMessage::Abort:
        abort = true;
        break;
    }
}

void BridgeFlags::iconWindowClosed()
{
    done = true;
    abort = true;
}

} // namespace morvane::tolvane
