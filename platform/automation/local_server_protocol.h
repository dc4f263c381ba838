// The messages between automation clients and a local server program over
// its Unix-domain socket. Every message is a 32-bit little-endian length and
// that many bytes, in the archive encoding; the first byte names the
// request. Every length and count read is bounded before anything is
// allocated, and a malformed message fails with framework::ArchiveException.
#pragma once

#include "automation/guid.h"
#include "automation/interfaces.h"
#include "automation/variant.h"
#include "framework/archive_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::framework {
class ArchiveReader;
} // namespace morvane::framework

namespace morvane::automation::local_server {

// Version 2 added the client's file-creation mask to its Hello.
inline constexpr std::uint32_t ProtocolVersion = 2;
// No message may be longer: a larger length ends the connection.
inline constexpr std::uint32_t MaximumMessageSize = std::uint32_t{64} << 20;
inline constexpr std::uint64_t MaximumArgumentCount = 64;
inline constexpr std::size_t LengthPrefixSize = 4;

enum class Request : std::uint8_t
{
    // The client's protocol version, current directory and file-creation
    // mask; answered.
    Hello = 1,
    // A new object of a class; answered with its identifier.
    Create = 2,
    // One more or one less reference to an object; not answered.
    AddReference = 3,
    Release = 4,
    IdOfName = 5,
    MemberInfo = 6,
    Invoke = 7,
};

using ObjectId = std::uint64_t;

// An argument as it travels: its value, and whether the callee may write it
// back to the caller's variable.
struct WireArgument
{
    Variant value;
    bool byReference = false;
};

// How a client introduces itself: the server runs the client's calls in its
// current directory and creates files with its file-creation mask (umask).
struct HelloRequest
{
    std::uint32_t version = 0;
    std::string directory;
    std::uint16_t creationMask = 0;
};

struct InvokeRequest
{
    ObjectId object = 0;
    DispId member = 0;
    std::uint16_t flags = 0;
    std::vector<WireArgument> arguments;
};

struct InvokeReply
{
    HResult status = hresult::Ok;
    Variant result;
    ExceptionInfo exception;
    // The values of the by-reference arguments after the call, in argument order.
    std::vector<Variant> referenceValues;
};

// A message under construction: the length prefix is filled in by finish().
class MessageWriter
{
public:
    // A request, which begins with its request byte.
    explicit MessageWriter(Request request);
    // A reply.
    MessageWriter();

    framework::ArchiveWriter& archive() { return m_archive; }
    // The whole message, prefix included. The writer takes nothing after.
    std::string finish();

private:
    std::string m_bytes;
    framework::ArchiveWriter m_archive;
};

// True for a message, prefix included, that its receiver accepts.
inline bool fitsInAMessage(const std::string& message)
{
    return message.size() - LengthPrefixSize <= MaximumMessageSize;
}

// The length that a message's prefix announces; nothing when it exceeds
// MaximumMessageSize.
std::optional<std::uint32_t>
announcedLength(std::span<const std::uint8_t, LengthPrefixSize> prefix);

void writeGuid(framework::ArchiveWriter& archive, const Guid& guid);
Guid readGuid(framework::ArchiveReader& archive);
// The value of a variant, following a reference.
void writeValue(framework::ArchiveWriter& archive, const Variant& value);
Variant readValue(framework::ArchiveReader& archive);
void writeMemberInfo(framework::ArchiveWriter& archive, const MemberInfo& info);
MemberInfo readMemberInfo(framework::ArchiveReader& archive);
void writeExceptionInfo(framework::ArchiveWriter& archive, const ExceptionInfo& exception);
ExceptionInfo readExceptionInfo(framework::ArchiveReader& archive);

std::string encodeHelloRequest(const std::string& directory, std::uint16_t creationMask);
// Reads the fields after the request byte. A Hello of another version is read
// no further than its version; a mask with bits beyond 0777 fails the decoding.
HelloRequest decodeHelloRequest(framework::ArchiveReader& archive);

std::string encodeInvokeRequest(ObjectId object, DispId member, std::uint16_t flags,
                                std::span<const Variant> arguments);
// Reads the fields after the request byte.
InvokeRequest decodeInvokeRequest(framework::ArchiveReader& archive);
std::string encodeInvokeReply(const InvokeReply& reply);
InvokeReply decodeInvokeReply(std::string_view payload);

} // namespace morvane::automation::local_server
