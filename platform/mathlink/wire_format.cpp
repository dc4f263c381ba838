/*
 * Encodes and decodes the bytes of a link. A frame is a kind byte, a uint32 little-endian length
 * and a payload, and the tokens of the expression stream travel inside data frames. The writers
 * append to a string the caller owns. FrameDecoder keeps received bytes in one buffer whose
 * consumed prefix ends at m_start; next() checks each header before waiting for its payload, and
 * once it fails it stays failed. decodeTokenHeader reads only a token's fixed part and leaves
 * length limits to the caller. appendTokenHeader writes that part back in the same bytes.
 */
#include "mathlink/wire_format.h"

#include <algorithm>
#include <bit>

namespace morvane::mathlink {

namespace {

// Writes the least significant byte first, so 258 becomes 02 01 00 00.
void appendUint32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void appendUint64(std::string& out, std::uint64_t value)
{
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// Callers must pass at least four bytes, because the indexing is not checked. The loop starts at
// the highest index, so byte 0 ends up least significant.
std::uint32_t readUint32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

// Needs at least eight bytes and assembles them in the same order as readUint32.
std::uint64_t readUint64(std::string_view bytes)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

// A kind byte that is not a FrameKind falls out of the switch and is refused. A hello may be 0 to
// 64 bytes, a data frame 1 to 65536 bytes, and a message exactly 4 bytes.
bool validFrameHeader(char kind, std::uint32_t length)
{
    switch (static_cast<FrameKind>(kind)) {
    case FrameKind::Hello:
        return length <= MaxHelloPayload;
    case FrameKind::Data:
        return length >= 1 && length <= MaxDataFramePayload;
    case FrameKind::Message:
        return length == MessagePayloadSize;
    }
    return false;
}

} // namespace

// Writes any payload as given. The receiving decoder still applies its per-kind limits.
void appendFrame(std::string& out, FrameKind kind, std::string_view payload)
{
    out.push_back(static_cast<char>(kind));
    appendUint32(out, static_cast<std::uint32_t>(payload.size()));
    out.append(payload);
}

// A 65537-byte input yields a 65536-byte frame and a 1-byte frame. Empty input yields nothing,
// which keeps zero-length data frames, which the decoder refuses, off the wire.
void appendDataFrames(std::string& out, std::string_view data)
{
    while (!data.empty()) {
        const std::size_t size = std::min(data.size(), MaxDataFramePayload);
        appendFrame(out, FrameKind::Data, data.substr(0, size));
        data.remove_prefix(size);
    }
}

void appendMessageFrame(std::string& out, std::int32_t code)
{
    std::string payload;
    // The code is stored as its two's-complement bits, so a negative code survives the trip
    // through uint32.
    appendUint32(payload, static_cast<std::uint32_t>(code));
    appendFrame(out, FrameKind::Message, payload);
}

void appendHelloFrame(std::string& out)
{
    appendFrame(out, FrameKind::Hello, ProtocolName);
}

void FrameDecoder::append(std::string_view bytes)
{
    // Consumed bytes are dropped once they make up most of the buffer.
    if (m_start > 0 && m_start >= m_bytes.size() / 2) {
        // Erasing only once at least half the buffer is consumed keeps the cost of copying
        // proportional to the bytes received. m_start must be reset together with the erase,
        // because next() reads at offsets from it.
        m_bytes.erase(0, m_start);
        m_start = 0;
    }
    m_bytes.append(bytes);
}

std::optional<Frame> FrameDecoder::next()
{
    // After a failure no frame is returned again, even if more bytes arrive.
    if (m_failed || pendingBytes() < FrameHeaderSize)
        return std::nullopt;
    const std::string_view header(m_bytes.data() + m_start, FrameHeaderSize);
    const std::uint32_t length = readUint32(header.substr(1));
    // The header is judged before any payload is awaited, so a length such as 4 GiB fails as soon
    // as its five bytes are in.
    if (!validFrameHeader(header[0], length)) {
        m_failed = true;
        return std::nullopt;
    }
    // The subtraction cannot wrap, because at least FrameHeaderSize bytes were confirmed above.
    if (pendingBytes() - FrameHeaderSize < length)
        return std::nullopt;
    Frame frame;
    frame.kind = static_cast<FrameKind>(header[0]);
    frame.payload.assign(m_bytes, m_start + FrameHeaderSize, length);
    // Moves past the header and payload; the bytes themselves are dropped later, by append.
    m_start += FrameHeaderSize + length;
    return frame;
}

void appendIntegerToken(std::string& out, std::int64_t value)
{
    out.push_back(static_cast<char>(TokenKind::Integer));
    appendUint64(out, static_cast<std::uint64_t>(value));
}

void appendRealToken(std::string& out, double value)
{
    out.push_back(static_cast<char>(TokenKind::Real));
    // bit_cast keeps the exact IEEE bits, including NaN payloads and the sign of zero.
    appendUint64(out, std::bit_cast<std::uint64_t>(value));
}

void appendSymbolToken(std::string& out, std::string_view name)
{
    out.push_back(static_cast<char>(TokenKind::Symbol));
    appendUint32(out, static_cast<std::uint32_t>(name.size()));
    out.append(name);
}

void appendStringToken(std::string& out, std::string_view text)
{
    out.push_back(static_cast<char>(TokenKind::String));
    appendUint32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

void appendFunctionToken(std::string& out, std::uint32_t argumentCount)
{
    out.push_back(static_cast<char>(TokenKind::Function));
    appendUint32(out, argumentCount);
}

void appendEndOfPacketToken(std::string& out)
{
    out.push_back(static_cast<char>(TokenKind::EndOfPacket));
}

// The token's fixed size is fixed by its kind: 1 for an end of packet, 9 for an integer or real,
// and 5 for the rest. header is written only when the status is Complete, so on NeedMore or
// Invalid the caller's previous value stays.
DecodeStatus decodeTokenHeader(std::string_view available, TokenHeader& header)
{
    if (available.empty())
        return DecodeStatus::NeedMore;
    const auto kind = static_cast<TokenKind>(available[0]);
    std::size_t size = 0;
    switch (kind) {
    case TokenKind::EndOfPacket:
        size = 1;
        break;
    case TokenKind::Integer:
    case TokenKind::Real:
        size = 9;
        break;
    case TokenKind::Symbol:
    case TokenKind::String:
    case TokenKind::Function:
        size = 5;
        break;
    default:
        return DecodeStatus::Invalid;
    }
    if (available.size() < size)
        return DecodeStatus::NeedMore;
    // Resetting first keeps numbers from an earlier token out of fields this kind does not set.
    header = TokenHeader{};
    header.kind = kind;
    header.size = size;
    switch (kind) {
    case TokenKind::Integer:
        // Casting back from uint64 restores negative values: FE followed by seven FF bytes gives
        // -2.
        header.integer = static_cast<std::int64_t>(readUint64(available.substr(1)));
        break;
    case TokenKind::Real:
        header.real = std::bit_cast<double>(readUint64(available.substr(1)));
        break;
    case TokenKind::Symbol:
    case TokenKind::String:
    case TokenKind::Function:
        // For a Function this is the argument count rather than a byte count.
        header.length = readUint32(available.substr(1));
        break;
    case TokenKind::EndOfPacket:
        break;
    }
    return DecodeStatus::Complete;
}

void appendTokenHeader(std::string& out, const TokenHeader& header)
{
    // Symbol, String and Function share one layout, so only their kind byte and length are
    // written; the bytes of a symbol or string are not part of the header.
    switch (header.kind) {
    case TokenKind::Integer:
        appendIntegerToken(out, header.integer);
        return;
    case TokenKind::Real:
        appendRealToken(out, header.real);
        return;
    case TokenKind::Symbol:
    case TokenKind::String:
    case TokenKind::Function:
        out.push_back(static_cast<char>(header.kind));
        appendUint32(out, header.length);
        return;
    case TokenKind::EndOfPacket:
        appendEndOfPacketToken(out);
        return;
    }
}

} // namespace morvane::mathlink
