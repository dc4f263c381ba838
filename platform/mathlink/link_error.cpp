/*
 * Gives each LinkError a fixed sentence for the user. It also sorts the errors into those that
 * clearError may clear, where the stream is still intact, and those that end the link.
 */
#include "mathlink/link_error.h"

namespace morvane::mathlink {

std::string errorText(LinkError error)
{
    switch (error) {
    case LinkError::Ok:
        return "No error.";
    case LinkError::Dead:
        return "The link is closed: the other side ended the connection.";
    case LinkError::Protocol:
        return "The other side sent data that is not a valid link stream.";
    case LinkError::WrongKind:
        return "The next expression on the link is not of the kind asked for.";
    case LinkError::Overflow:
        return "An integer on the link does not fit in 32 bits.";
    case LinkError::TooLong:
        return "A length or count on the link exceeds the limits of the library.";
    case LinkError::EndOfPacket:
        return "The packet holds no further expression.";
    case LinkError::WaitAbandoned:
        return "Waiting on the link was stopped.";
    case LinkError::BadArguments:
        return "The link arguments are not valid: use -linkname NAME -linkmode connect|listen.";
    case LinkError::BadName:
        return "The link name is not valid: use letters, digits, '.', '_' and '-' only.";
    case LinkError::NameInUse:
        return "Another link is already listening under that name.";
    case LinkError::NoListener:
        return "No link is listening under that name.";
    case LinkError::System:
        return "The operating system refused a link operation.";
    case LinkError::Handshake:
        return "The other side of the link does not speak this link protocol.";
    }
    // Reached for a value outside the enumerators, which a cast from std::int32_t can produce.
    return "Unknown link error.";
}

bool isRecoverable(LinkError error)
{
    // WrongKind and Overflow leave the token unread, and TooLong refuses before anything is held,
    // so reading can go on after clearError. Dead, Protocol, Handshake and the opening errors fall
    // to default, as do values outside the enum.
    switch (error) {
    case LinkError::Ok:
    case LinkError::WrongKind:
    case LinkError::Overflow:
    case LinkError::TooLong:
    case LinkError::EndOfPacket:
    case LinkError::WaitAbandoned:
        return true;
    default:
        return false;
    }
}

} // namespace morvane::mathlink
