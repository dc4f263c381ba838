/*
 * Tests the local server wire format. Each message starts with a length prefix of LengthPrefixSize
 * bytes counting what follows; requests then carry a one-byte request type before their archive
 * fields, while replies and bare MessageWriter output have none. Invoke requests and replies,
 * member information and Hello requests are encoded and decoded back, and hand-written archives
 * check that bad lengths, counts, types and masks make decoding throw ArchiveException.
 */
#include "automation/local_server_protocol.h"
#include "framework/archive_stream.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::automation;
using namespace morvane::automation::local_server;

namespace {

InvokeRequest decodeRequest(const std::string& message)
{
    // Skips the length prefix and the request-type byte so the reader starts at the invoke fields.
    framework::ArchiveReader archive{std::string_view(message).substr(LengthPrefixSize + 1)};
    return decodeInvokeRequest(archive);
}

// An invoke request for object 7, member 3, written field by field.
std::string handMadeRequest(const std::function<void(framework::ArchiveWriter&)>& arguments)
{
    MessageWriter message(Request::Invoke);
    const ObjectId object = 7;
    // The object id goes in as raw bytes of ObjectId's size, followed by member id and flags, the
    // order the decoder reads; the callback then writes the argument list.
    message.archive().writeBytes(&object, sizeof object);
    message.archive().writeInt32(3);
    message.archive().writeUInt16(InvokeMethod);
    arguments(message.archive());
    return message.finish();
}

} // namespace

TEST(LocalServerProtocol, InvokeRequestCarriesValuesAndTheirByReferenceMarks)
{
    std::int32_t counter = 41;
    std::string text = "by reference";
    // Mixes by-value and by-reference arguments of several types, including an empty Variant.
    std::vector<Variant> arguments{Variant(std::int16_t{-2}),
                                   Variant::reference(&counter),
                                   Variant(2.5),
                                   Variant(true),
                                   Variant::reference(&text),
                                   Variant()};
    const std::string message = encodeInvokeRequest(9, 12, InvokePropertyGet, arguments);
    std::uint32_t length = 0;
    // The prefix is read in host byte order and counts every byte after it, type byte included.
    std::memcpy(&length, message.data(), sizeof length);
    EXPECT_EQ(length, message.size() - LengthPrefixSize);
    EXPECT_EQ(message[LengthPrefixSize], static_cast<char>(Request::Invoke));

    const InvokeRequest request = decodeRequest(message);
    EXPECT_EQ(request.object, 9u);
    EXPECT_EQ(request.member, 12);
    EXPECT_EQ(request.flags, InvokePropertyGet);
    ASSERT_EQ(request.arguments.size(), arguments.size());
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // For a reference argument value() is the pointed-to value, so the decoded value must
        // match it and keep the reference mark.
        EXPECT_EQ(request.arguments[i].value, arguments[i].value()) << i;
        EXPECT_EQ(request.arguments[i].byReference, arguments[i].isByReference()) << i;
    }
}

TEST(LocalServerProtocol, InvokeReplyCarriesResultFailureAndReferenceValues)
{
    InvokeReply reply;
    reply.status = hresult::Exception;
    reply.result = Variant("result");
    reply.exception = {61704, "Internal application error."};
    reply.referenceValues = {Variant(std::int32_t{5}), Variant("changed")};
    const std::string message = encodeInvokeReply(reply);
    // A reply has no request-type byte, so only the prefix is skipped.
    const InvokeReply decoded =
        decodeInvokeReply(std::string_view(message).substr(LengthPrefixSize));
    EXPECT_EQ(decoded.status, reply.status);
    EXPECT_EQ(decoded.result, reply.result);
    EXPECT_EQ(decoded.exception.code, 61704);
    EXPECT_EQ(decoded.exception.description, "Internal application error.");
    EXPECT_EQ(decoded.referenceValues, reply.referenceValues);
}

TEST(LocalServerProtocol, MemberInfoTravelsWhole)
{
    MemberInfo info{"NoteGet",
                    MemberKind::Method,
                    {{VarType::I4, false}, {VarType::R8, true}, {VarType::String, true}},
                    VarType::I4,
                    true};
    // Built without a request type, so only the prefix comes before the member information.
    MessageWriter message;
    writeMemberInfo(message.archive(), info);
    const std::string bytes = message.finish();
    framework::ArchiveReader archive{std::string_view(bytes).substr(LengthPrefixSize)};
    const MemberInfo decoded = readMemberInfo(archive);
    EXPECT_EQ(decoded.name, info.name);
    EXPECT_EQ(decoded.kind, info.kind);
    ASSERT_EQ(decoded.parameters.size(), 3u);
    EXPECT_TRUE(decoded.parameters[1].byReference);
    EXPECT_EQ(decoded.parameters[2].type, VarType::String);
    EXPECT_EQ(decoded.result, VarType::I4);
    EXPECT_TRUE(decoded.readOnly);
}

TEST(LocalServerProtocol, LengthsBeyondTheLimitAreRefused)
{
    const auto prefix = [](std::uint32_t length) {
        std::array<std::uint8_t, LengthPrefixSize> bytes;
        std::memcpy(bytes.data(), &length, sizeof length);
        return announcedLength(bytes);
    };
    // Lengths from 0 up to MaximumMessageSize are returned as given; anything larger gives an
    // empty result.
    EXPECT_EQ(prefix(0), 0u);
    EXPECT_EQ(prefix(MaximumMessageSize), MaximumMessageSize);
    EXPECT_FALSE(prefix(MaximumMessageSize + 1));
    EXPECT_FALSE(prefix(0xFFFFFFFF));
}

// Counts, types and lengths that do not fit fail the decoding before
// anything they claim is allocated.
TEST(LocalServerProtocol, MalformedRequestsFailTheDecoding)
{
    using Writer = framework::ArchiveWriter;
    const struct
    {
        const char* what;
        std::function<void(Writer&)> arguments;
    } cases[] = {
        {"no argument count", [](Writer&) {}},
        {"more arguments than allowed",
         [](Writer& w) {
             // One argument over the limit, each written as a by-reference byte and a type, so
             // only the count is wrong.
             w.writeCount(MaximumArgumentCount + 1);
             for (std::uint64_t i = 0; i <= MaximumArgumentCount; ++i) {
                 w.writeByte(0);
                 w.writeUInt16(0);
             }
         }},
        {"four billion arguments", [](Writer& w) { w.writeCount(0xFFFFFFFFu); }},
        {"an unknown type",
         [](Writer& w) {
             w.writeCount(1);
             w.writeByte(0);
             // Type 99 is no VarType the decoder knows.
             w.writeUInt16(99);
         }},
        {"an empty value by reference",
         [](Writer& w) {
             w.writeCount(1);
             // The by-reference mark is set on type 0, the empty value the case is named after.
             w.writeByte(1);
             w.writeUInt16(0);
         }},
        {"a string longer than the message",
         [](Writer& w) {
             w.writeCount(1);
             w.writeByte(0);
             w.writeUInt16(static_cast<std::uint16_t>(VarType::String));
             w.writeByte(0xFF);
             w.writeUInt16(0xFFFF);
             // The bytes after the String type end in a length far beyond what remains of the
             // message, which must be refused before any buffer of that size is made.
             w.writeUInt32(0x7FFFFFFF);
         }},
        {"a double cut short",
         [](Writer& w) {
             w.writeCount(1);
             w.writeByte(0);
             w.writeUInt16(static_cast<std::uint16_t>(VarType::R8));
             // An R8 needs eight bytes, but only two follow.
             w.writeInt16(1);
         }},
    };
    // handMadeRequest wraps each case in a valid invoke header, so the failure comes from the
    // arguments alone.
    for (const auto& [what, arguments] : cases)
        EXPECT_THROW(decodeRequest(handMadeRequest(arguments)), framework::ArchiveException)
            << what;
}

// A client introduces itself with its directory and its file-creation mask;
// a Hello of another version is read no further than its version, and a
// mask that is no umask fails the decoding.
TEST(LocalServerProtocol, HelloCarriesTheDirectoryAndTheFileCreationMask)
{
    const auto decodeHello = [](const std::string& message) {
        EXPECT_EQ(message[LengthPrefixSize], static_cast<char>(Request::Hello));
        framework::ArchiveReader archive{std::string_view(message).substr(LengthPrefixSize + 1)};
        return decodeHelloRequest(archive);
    };
    // A mask of 077 and a directory with spaces come back unchanged.
    const HelloRequest hello = decodeHello(encodeHelloRequest("/home/me/My Music", 077));
    EXPECT_EQ(hello.version, ProtocolVersion);
    EXPECT_EQ(hello.directory, "/home/me/My Music");
    EXPECT_EQ(hello.creationMask, 077);
    // 0777, all nine permission bits, is still a valid mask.
    EXPECT_EQ(decodeHello(encodeHelloRequest("/", 0777)).creationMask, 0777);

    const auto handMadeHello = [](std::uint32_t version, std::uint16_t mask) {
        MessageWriter message(Request::Hello);
        message.archive().writeUInt32(version);
        message.archive().writeString("/");
        message.archive().writeUInt16(mask);
        return message.finish();
    };
    // A Hello of the first version, which had no mask.
    MessageWriter olderHello(Request::Hello);
    olderHello.archive().writeUInt32(1);
    olderHello.archive().writeString("/");
    // Decodes with version 1 though it carries no mask.
    EXPECT_EQ(decodeHello(olderHello.finish()).version, 1u);
    MessageWriter maskless(Request::Hello);
    maskless.archive().writeUInt32(ProtocolVersion);
    maskless.archive().writeString("/");
    // The current version requires the mask, so its absence throws.
    EXPECT_THROW(decodeHello(maskless.finish()), framework::ArchiveException);
    // 01000 lies outside the nine permission bits, and 0xFFFF sets bits far beyond them; both are
    // refused.
    EXPECT_THROW(decodeHello(handMadeHello(ProtocolVersion, 01000)), framework::ArchiveException);
    EXPECT_THROW(decodeHello(handMadeHello(ProtocolVersion, 0xFFFF)), framework::ArchiveException);
}
