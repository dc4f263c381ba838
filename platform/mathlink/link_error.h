// The error state of a link and the texts that describe it.
#pragma once

#include <cstdint>
#include <string>

namespace morvane::mathlink {

enum class LinkError : std::int32_t
{
    Ok = 0,
    // The other end closed the connection or a read or write failed.
    Dead = 1,
    // The other end sent bytes that are not a valid link stream.
    Protocol = 2,
    // The next expression is not of the kind asked for.
    WrongKind = 3,
    // An integer does not fit in 32 bits.
    Overflow = 4,
    // A length or count exceeds what the library accepts.
    TooLong = 5,
    // A packet has no further expression.
    EndOfPacket = 6,
    // The yield function stopped a wait on the link.
    WaitAbandoned = 7,
    // The link words are not understood.
    BadArguments = 8,
    // The link name is not a plain name or makes the socket path too long.
    BadName = 9,
    // Another link listens under that name.
    NameInUse = 10,
    // No link listens under that name.
    NoListener = 11,
    // The operating system refused a socket operation.
    System = 12,
    // The handshake failed: the other end speaks another protocol.
    Handshake = 13,
};

std::string errorText(LinkError error);

// Errors after which the link can go on: a read of the wrong kind, or a
// wait the program broke off. The others leave the stream unusable.
bool isRecoverable(LinkError error);

} // namespace morvane::mathlink
