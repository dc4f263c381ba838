/*
 * Encodes and decodes the local-server messages on top of the framework archive reader and writer.
 * MessageWriter reserves room for the length prefix and writes the request byte when it is given
 * one. finish() fills in the prefix once the payload is complete. Each read function checks type
 * tags, counts and masks as it goes and throws ArchiveException when a value is out of range.
 * Every write function and its read partner must keep the same field order, because the encoding
 * carries only values and no field names.
 */
#include "automation/local_server_protocol.h"

#include "framework/archive_stream.h"

#include <cstring>

namespace morvane::automation::local_server {

using framework::ArchiveCause;
using framework::ArchiveException;
using framework::ArchiveReader;
using framework::ArchiveWriter;

namespace {

// The fewest bytes an argument takes: its type, its mark and an empty value.
constexpr std::uint64_t SmallestArgument = 2 + 1;
// The fewest bytes a parameter takes in a member description: its two-byte type and its
// by-reference byte.
constexpr std::uint64_t SmallestParameter = 2 + 1;
// The permission bits that a file-creation mask may hold.
constexpr std::uint16_t PermissionBits = 0777;

// Reads a two-byte tag and accepts only the six listed types; any other number throws BadClass, so
// later switches on the result see only handled cases.
VarType readVarType(ArchiveReader& archive)
{
    const auto type = static_cast<VarType>(archive.readUInt16());
    switch (type) {
    case VarType::Empty:
    case VarType::I2:
    case VarType::I4:
    case VarType::R8:
    case VarType::String:
    case VarType::Bool:
        return type;
    }
    throw ArchiveException(ArchiveCause::BadClass);
}

// The count is read with the smallest size one item can take, then capped at MaximumArgumentCount.
// A count of 65 therefore fails with BadIndex before any item is read or stored.
std::uint64_t readBoundedCount(ArchiveReader& archive, std::uint64_t minimumItemSize)
{
    const std::uint64_t count = archive.readCount(minimumItemSize);
    if (count > MaximumArgumentCount)
        throw ArchiveException(ArchiveCause::BadIndex);
    return count;
}

} // namespace

// m_bytes is declared before m_archive, so the string already holds its four zero bytes when the
// archive is bound to it; the payload follows those bytes.
MessageWriter::MessageWriter() : m_bytes(LengthPrefixSize, '\0'), m_archive(m_bytes) {}

MessageWriter::MessageWriter(Request request) : MessageWriter()
{
    m_archive.writeByte(static_cast<std::uint8_t>(request));
}

std::string MessageWriter::finish()
{
    // The archive is closed first, so m_bytes holds the whole payload when its size is taken.
    m_archive.close();
    const auto length = static_cast<std::uint32_t>(m_bytes.size() - LengthPrefixSize);
    // The prefix counts only the payload. For example, 20 payload bytes give a 24-byte message
    // whose first four bytes hold 20.
    std::memcpy(m_bytes.data(), &length, LengthPrefixSize);
    // The bytes are moved out, so the writer is empty afterwards.
    return std::move(m_bytes);
}

std::optional<std::uint32_t> announcedLength(std::span<const std::uint8_t, LengthPrefixSize> prefix)
{
    std::uint32_t length = 0;
    std::memcpy(&length, prefix.data(), LengthPrefixSize);
    // A length of MaximumMessageSize is still accepted, and one byte more gives nothing; the
    // caller then drops the connection instead of allocating.
    if (length > MaximumMessageSize)
        return std::nullopt;
    return length;
}

// Writes the three numeric fields, then data4 as raw bytes; readGuid reads them back in the same
// order.
void writeGuid(ArchiveWriter& archive, const Guid& guid)
{
    archive.writeUInt32(guid.data1);
    archive.writeUInt16(guid.data2);
    archive.writeUInt16(guid.data3);
    archive.writeBytes(guid.data4.data(), guid.data4.size());
}

Guid readGuid(ArchiveReader& archive)
{
    Guid guid;
    guid.data1 = archive.readUInt32();
    guid.data2 = archive.readUInt16();
    guid.data3 = archive.readUInt16();
    archive.readBytes(guid.data4.data(), guid.data4.size());
    return guid;
}

// A two-byte type tag comes first. Empty adds nothing after it, so it takes two bytes, and Bool
// adds a single 0 or 1 byte.
void writeValue(ArchiveWriter& archive, const Variant& value)
{
    archive.writeUInt16(static_cast<std::uint16_t>(value.type()));
    switch (value.type()) {
    case VarType::Empty:
        break;
    case VarType::I2:
        archive.writeInt16(value.i2());
        break;
    case VarType::I4:
        archive.writeInt32(value.i4());
        break;
    case VarType::R8:
        archive.writeDouble(value.r8());
        break;
    case VarType::String:
        archive.writeString(value.string());
        break;
    case VarType::Bool:
        archive.writeByte(value.boolean() ? 1 : 0);
        break;
    }
}

Variant readValue(ArchiveReader& archive)
{
    switch (readVarType(archive)) {
    case VarType::Empty:
        return {};
    case VarType::I2:
        return archive.readInt16();
    case VarType::I4:
        return archive.readInt32();
    case VarType::R8:
        return archive.readDouble();
    case VarType::String:
        return archive.readString();
    case VarType::Bool:
        return archive.readByte() != 0;
    }
    // Reached only if readVarType accepts a type that this switch does not handle.
    throw ArchiveException(ArchiveCause::BadClass);
}

void writeMemberInfo(ArchiveWriter& archive, const MemberInfo& info)
{
    archive.writeString(info.name);
    archive.writeByte(static_cast<std::uint8_t>(info.kind));
    archive.writeCount(info.parameters.size());
    for (const ParameterType& parameter : info.parameters) {
        archive.writeUInt16(static_cast<std::uint16_t>(parameter.type));
        archive.writeByte(parameter.byReference ? 1 : 0);
    }
    archive.writeUInt16(static_cast<std::uint16_t>(info.result));
    archive.writeByte(info.readOnly ? 1 : 0);
}

MemberInfo readMemberInfo(ArchiveReader& archive)
{
    MemberInfo info;
    info.name = archive.readString();
    const std::uint8_t kind = archive.readByte();
    // A kind byte above the value of IndexedProperty is refused before it is cast to MemberKind.
    if (kind > static_cast<std::uint8_t>(MemberKind::IndexedProperty))
        throw ArchiveException(ArchiveCause::BadClass);
    info.kind = static_cast<MemberKind>(kind);
    for (std::uint64_t left = readBoundedCount(archive, SmallestParameter); left > 0; --left) {
        ParameterType parameter;
        parameter.type = readVarType(archive);
        parameter.byReference = archive.readByte() != 0;
        info.parameters.push_back(parameter);
    }
    info.result = readVarType(archive);
    info.readOnly = archive.readByte() != 0;
    return info;
}

void writeExceptionInfo(ArchiveWriter& archive, const ExceptionInfo& exception)
{
    archive.writeInt32(exception.code);
    archive.writeString(exception.description);
}

ExceptionInfo readExceptionInfo(ArchiveReader& archive)
{
    ExceptionInfo exception;
    exception.code = archive.readInt32();
    exception.description = archive.readString();
    return exception;
}

std::string encodeHelloRequest(const std::string& directory, std::uint16_t creationMask)
{
    MessageWriter message(Request::Hello);
    message.archive().writeUInt32(ProtocolVersion);
    message.archive().writeString(directory);
    message.archive().writeUInt16(creationMask);
    return message.finish();
}

HelloRequest decodeHelloRequest(ArchiveReader& archive)
{
    HelloRequest hello;
    hello.version = archive.readUInt32();
    // Returns with an empty directory and a zero mask, so the caller must check the version before
    // it uses the other fields.
    if (hello.version != ProtocolVersion)
        return hello;
    hello.directory = archive.readString();
    hello.creationMask = archive.readUInt16();
    // Only permission bits may be set. A mask of 022 passes, and 01022 fails with BadIndex.
    if ((hello.creationMask & ~PermissionBits) != 0)
        throw ArchiveException(ArchiveCause::BadIndex);
    return hello;
}

std::string encodeInvokeRequest(ObjectId object, DispId member, std::uint16_t flags,
                                std::span<const Variant> arguments)
{
    MessageWriter message(Request::Invoke);
    ArchiveWriter& archive = message.archive();
    // The identifier goes as its raw eight bytes in host order, which decodeInvokeRequest copies
    // back unchanged.
    archive.writeBytes(&object, sizeof object);
    archive.writeInt32(member);
    archive.writeUInt16(flags);
    archive.writeCount(arguments.size());
    for (const Variant& argument : arguments) {
        // Each argument is a mark byte followed by its value, which is three bytes at least for
        // Empty and matches SmallestArgument.
        archive.writeByte(argument.isByReference() ? 1 : 0);
        writeValue(archive, argument);
    }
    return message.finish();
}

InvokeRequest decodeInvokeRequest(ArchiveReader& archive)
{
    InvokeRequest request;
    archive.readBytes(&request.object, sizeof request.object);
    request.member = archive.readInt32();
    request.flags = archive.readUInt16();
    for (std::uint64_t left = readBoundedCount(archive, SmallestArgument); left > 0; --left) {
        WireArgument argument;
        argument.byReference = archive.readByte() != 0;
        argument.value = readValue(archive);
        // A by-reference argument must carry a value; a marked Empty argument fails the decoding.
        if (argument.byReference && argument.value.isEmpty())
            throw ArchiveException(ArchiveCause::BadClass);
        request.arguments.push_back(std::move(argument));
    }
    return request;
}

std::string encodeInvokeReply(const InvokeReply& reply)
{
    // Replies have no request byte, so the payload starts directly with the status.
    MessageWriter message;
    ArchiveWriter& archive = message.archive();
    archive.writeInt32(reply.status);
    writeValue(archive, reply.result);
    writeExceptionInfo(archive, reply.exception);
    archive.writeCount(reply.referenceValues.size());
    for (const Variant& value : reply.referenceValues)
        writeValue(archive, value);
    return message.finish();
}

InvokeReply decodeInvokeReply(std::string_view payload)
{
    ArchiveReader archive(payload);
    InvokeReply reply;
    reply.status = archive.readInt32();
    reply.result = readValue(archive);
    reply.exception = readExceptionInfo(archive);
    // Each value takes two bytes at least, its type tag, which is the minimum size passed for the
    // count.
    for (std::uint64_t left = readBoundedCount(archive, 2); left > 0; --left)
        reply.referenceValues.push_back(readValue(archive));
    return reply;
}

} // namespace morvane::automation::local_server
