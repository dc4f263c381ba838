/*
 * Maps between packet codes and their head names in both directions by a linear scan of one
 * five-entry table, so the two lookups always agree.
 */
#include "mathlink/packet_codes.h"

#include <array>
#include <utility>

namespace morvane::mathlink {

namespace {

constexpr std::array<std::pair<PacketCode, std::string_view>, 5> PacketHeads{{
    {PacketCode::Return, "ReturnPacket"},
    {PacketCode::Call, "CallPacket"},
    {PacketCode::Evaluate, "EvaluatePacket"},
    {PacketCode::Suspend, "SuspendPacket"},
    {PacketCode::Resume, "ResumePacket"},
}};

} // namespace

std::optional<PacketCode> packetCodeOfHead(std::string_view head)
{
    for (const auto& [code, name] : PacketHeads) {
        if (name == head)
            return code;
    }
    return std::nullopt;
}

std::string_view packetHead(PacketCode code)
{
    for (const auto& [known, name] : PacketHeads) {
        if (known == code)
            return name;
    }
    // Illegal, and any code not in the table, gives an empty view.
    return {};
}

} // namespace morvane::mathlink
