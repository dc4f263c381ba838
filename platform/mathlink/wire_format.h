// The bytes that travel between the two ends of a link.
//
// A link is one Unix-domain stream connection carrying frames:
//
//   frame   = kind (1 byte) + payload length (uint32, little-endian) + payload
//   'H'       hello: the protocol name, sent once by each end when it connects
//   'D'       data: 1 to MaxDataFramePayload bytes of the expression stream
//   'M'       message: one int32 message code, delivered out of band
//
// The payloads of the data frames, joined, form the expression stream, a
// sequence of tokens that may span frames:
//
//   'I' int64            an integer
//   'R' float64          a real (IEEE 754 bits)
//   'S' uint32 n, bytes  a symbol
//   'T' uint32 n, bytes  a string (8-bit text)
//   'F' uint32 n         a function of n arguments: its head follows, then
//                        its n arguments
//   'E'                  the end of a packet
//
// All numbers are little-endian. A packet is the tokens up to an 'E'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::mathlink {

enum class FrameKind : char
{
    Hello = 'H',
    Data = 'D',
    Message = 'M',
};

enum class TokenKind : char
{
    Integer = 'I',
    Real = 'R',
    Symbol = 'S',
    String = 'T',
    Function = 'F',
    EndOfPacket = 'E',
};

inline constexpr std::string_view ProtocolName = "morvane-link 1";
inline constexpr std::size_t FrameHeaderSize = 5;
inline constexpr std::size_t MaxDataFramePayload = 64 * 1024;
inline constexpr std::size_t MessagePayloadSize = 4;
inline constexpr std::size_t MaxHelloPayload = 64;

// What a reader accepts from the other end; anything longer is refused
// before any of it is held in memory.
inline constexpr std::uint32_t MaxSymbolBytes = 4096;
inline constexpr std::uint32_t MaxStringBytes = 16 * 1024 * 1024;
inline constexpr std::uint32_t MaxFunctionArguments = 16 * 1024 * 1024;
inline constexpr std::uint32_t MaxRealListLength = 4 * 1024 * 1024;

// ---- Frames ----

void appendFrame(std::string& out, FrameKind kind, std::string_view payload);
// Cuts the expression stream into data frames of at most MaxDataFramePayload bytes.
void appendDataFrames(std::string& out, std::string_view data);
void appendMessageFrame(std::string& out, std::int32_t code);
void appendHelloFrame(std::string& out);

struct Frame
{
    FrameKind kind = FrameKind::Data;
    std::string payload;
};

// Splits received bytes into frames. A header is checked as soon as its five
// bytes are there, so a hostile length is refused before its payload is
// awaited or held.
class FrameDecoder
{
public:
    void append(std::string_view bytes);
    // The next complete frame; nothing when more bytes are needed or the
    // stream is invalid (see failed()).
    std::optional<Frame> next();
    bool failed() const { return m_failed; }
    // Bytes received and not yet returned as frames.
    std::size_t pendingBytes() const { return m_bytes.size() - m_start; }

private:
    std::string m_bytes;
    std::size_t m_start = 0;
    bool m_failed = false;
};

// ---- Tokens ----

void appendIntegerToken(std::string& out, std::int64_t value);
void appendRealToken(std::string& out, double value);
void appendSymbolToken(std::string& out, std::string_view name);
void appendStringToken(std::string& out, std::string_view text);
void appendFunctionToken(std::string& out, std::uint32_t argumentCount);
void appendEndOfPacketToken(std::string& out);

// The fixed part of a token: its kind and the numbers that follow it. A
// symbol's or string's bytes follow the header; their number is `length`.
struct TokenHeader
{
    TokenKind kind = TokenKind::EndOfPacket;
    std::size_t size = 1;
    std::int64_t integer = 0;
    double real = 0.0;
    // Bytes of a symbol or string, arguments of a function.
    std::uint32_t length = 0;
};

enum class DecodeStatus
{
    Complete,
    NeedMore,
    Invalid,
};

// Reads the header at the start of `available`. Lengths are not checked
// against the limits here: each reader applies the limit of what it reads.
DecodeStatus decodeTokenHeader(std::string_view available, TokenHeader& header);

// The header's bytes, as appendXToken writes them.
void appendTokenHeader(std::string& out, const TokenHeader& header);

} // namespace morvane::mathlink
