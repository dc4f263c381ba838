// Packet codes: a packet whose expression has one of these heads is
// reported by its code, and its head is taken off by Link::nextPacket.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace morvane::mathlink {

enum class PacketCode : std::int32_t
{
    // No packet: the read failed.
    Illegal = 0,
    // An answer: any packet whose expression has no packet head.
    Return = 3,
    Call = 7,
    Evaluate = 13,
    Suspend = 17,
    Resume = 18,
};

std::optional<PacketCode> packetCodeOfHead(std::string_view head);
std::string_view packetHead(PacketCode code);

// Messages sent out of band.
enum class LinkMessage : std::int32_t
{
    Terminate = 1,
    Interrupt = 2,
    Abort = 3,
};

} // namespace morvane::mathlink
