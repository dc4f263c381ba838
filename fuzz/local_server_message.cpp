// Messages of the local-server transport as both ends decode them: the
// input is a stream of messages, each a 32-bit length and its bytes. Each
// one is read as the server reads a Hello and an Invoke request and as the
// client reads an Invoke reply and a MemberInfo reply.
#include "automation/local_server_protocol.h"
#include "framework/archive_exception.h"
#include "framework/archive_reader.h"

#include <span>

using namespace morvane;
using namespace morvane::automation::local_server;

namespace {

void decodeInvokeRequestIn(std::string_view payload)
{
    framework::ArchiveReader archive(payload);
    if (archive.readByte() == static_cast<std::uint8_t>(Request::Invoke))
        decodeInvokeRequest(archive);
}

void decodeHelloRequestIn(std::string_view payload)
{
    framework::ArchiveReader archive(payload);
    if (archive.readByte() == static_cast<std::uint8_t>(Request::Hello))
        decodeHelloRequest(archive);
}

void decodeMemberInfoReply(std::string_view payload)
{
    framework::ArchiveReader archive(payload);
    if (automation::succeeded(archive.readInt32()))
        readMemberInfo(archive);
}

template <class Decode> void decodeAs(Decode decode, std::string_view payload)
{
    try {
        decode(payload);
    } catch (const framework::ArchiveException&) {
        // A malformed message: the connection that sent it is dropped.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    while (bytes.size() >= LengthPrefixSize) {
        const std::optional<std::uint32_t> length =
            announcedLength(bytes.first<LengthPrefixSize>());
        bytes = bytes.subspan(LengthPrefixSize);
        if (!length || *length > bytes.size())
            break;
        const std::string_view payload(reinterpret_cast<const char*>(bytes.data()), *length);
        bytes = bytes.subspan(*length);
        decodeAs(decodeHelloRequestIn, payload);
        decodeAs(decodeInvokeRequestIn, payload);
        decodeAs(decodeInvokeReply, payload);
        decodeAs(decodeMemberInfoReply, payload);
    }
    return 0;
}
