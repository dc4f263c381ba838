/*
 * Pins the wire format to exact bytes. Each token and frame writer is compared with hand-written
 * bytes, and long data is checked to split at MaxDataFramePayload. FrameDecoder is fed a stream
 * one byte at a time and must still yield every frame intact. A header that no sender produces
 * must fail the decoder as soon as its five bytes arrive. Token headers are decoded from partial
 * and full input and written back byte for byte.
 */
#include "mathlink/wire_format.h"

#include <gtest/gtest.h>

using namespace morvane::mathlink;
using namespace std::string_literals;

// The bytes of each token, written out by hand from the format: a kind
// byte, then little-endian numbers.
TEST(LinkWireFormat, TokensHaveTheirDocumentedBytes)
{
    std::string out;
    // In two's complement, -2 is FE followed by seven FF bytes, least significant byte first.
    appendIntegerToken(out, -2);
    EXPECT_EQ(out, "I\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s);

    out.clear();
    // The IEEE bits of 1.5 are 0x3FF8000000000000; written low byte first, they end in F8 3F.
    appendRealToken(out, 1.5);
    EXPECT_EQ(out, "R\x00\x00\x00\x00\x00\x00\xF8\x3F"s);

    out.clear();
    appendStringToken(out, "ab");
    appendSymbolToken(out, "End");
    // 258 is 0x0102, so its count is written as 02 01 00 00.
    appendFunctionToken(out, 258);
    appendEndOfPacketToken(out);
    EXPECT_EQ(out, "T\x02\x00\x00\x00"
                   "ab"
                   "S\x03\x00\x00\x00"
                   "End"
                   "F\x02\x01\x00\x00"
                   "E"s);
}

TEST(LinkWireFormat, FramesCarryKindLengthAndPayload)
{
    std::string out;
    appendHelloFrame(out);
    appendMessageFrame(out, 3);
    // The hello payload is 14 bytes long, hence length 0E. The message frame carries code 3 as
    // four bytes.
    EXPECT_EQ(out, "H\x0E\x00\x00\x00morvane-link 1"
                   "M\x04\x00\x00\x00\x03\x00\x00\x00"s);
}

TEST(LinkWireFormat, LongDataIsCutIntoFramesOfAtMost64KiB)
{
    // One byte over the limit must give two frames, 65536 bytes and then 1 byte, each with its own
    // header.
    const std::string data(MaxDataFramePayload + 1, 'x');
    std::string out;
    appendDataFrames(out, data);
    ASSERT_EQ(out.size(), data.size() + 2 * FrameHeaderSize);
    // The little-endian length 00 00 01 00 is 0x10000, which is 65536.
    EXPECT_EQ(out.substr(0, FrameHeaderSize), "D\x00\x00\x01\x00"s);
    EXPECT_EQ(out.substr(FrameHeaderSize + MaxDataFramePayload, FrameHeaderSize),
              "D\x01\x00\x00\x00"s);

    out.clear();
    // Empty input writes no frame at all, because the decoder refuses a data frame of length zero.
    appendDataFrames(out, "");
    EXPECT_TRUE(out.empty());
}

// Frames come out whole however the bytes are split on arrival.
TEST(LinkWireFormat, DecoderReassemblesFramesArrivingByteByByte)
{
    std::string stream;
    appendHelloFrame(stream);
    appendDataFrames(stream, "payload");
    appendMessageFrame(stream, 2);

    FrameDecoder decoder;
    std::vector<Frame> frames;
    for (char byte : stream) {
        decoder.append(std::string_view(&byte, 1));
        // Drains every frame that is ready after each byte, as a reader would after each read.
        while (std::optional<Frame> frame = decoder.next())
            frames.push_back(std::move(*frame));
    }
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].kind, FrameKind::Hello);
    EXPECT_EQ(frames[0].payload, ProtocolName);
    EXPECT_EQ(frames[1].kind, FrameKind::Data);
    EXPECT_EQ(frames[1].payload, "payload");
    EXPECT_EQ(frames[2].kind, FrameKind::Message);
    EXPECT_EQ(frames[2].payload, "\x02\x00\x00\x00"s);
    EXPECT_FALSE(decoder.failed());
    // Every byte was used up by some frame.
    EXPECT_EQ(decoder.pendingBytes(), 0u);
}

// A header that announces what no sender may send fails the stream as soon
// as its five bytes are in, before any payload is awaited or held.
TEST(LinkWireFormat, DecoderRefusesHostileHeadersAtOnce)
{
    // Each header breaks exactly one rule: an unknown kind, a zero data length, a length of 65537
    // or of the largest uint32, a message length of 3 or 5, or a hello length of 65, which is over
    // the limit of 64.
    const struct
    {
        const char* what;
        std::string header;
    } cases[] = {
        {"unknown kind", "X\x01\x00\x00\x00"s},
        {"empty data frame", "D\x00\x00\x00\x00"s},
        {"data frame over 64 KiB", "D\x01\x00\x01\x00"s},
        {"data frame of 4 GiB", "D\xFF\xFF\xFF\xFF"s},
        {"short message", "M\x03\x00\x00\x00"s},
        {"long message", "M\x05\x00\x00\x00"s},
        {"long hello", "H\x41\x00\x00\x00"s},
    };
    for (const auto& c : cases) {
        FrameDecoder decoder;
        decoder.append(c.header);
        EXPECT_FALSE(decoder.next()) << c.what;
        EXPECT_TRUE(decoder.failed()) << c.what;
    }

    FrameDecoder largest;
    // A length of exactly 65536 is the upper bound and is still legal.
    largest.append("D\x00\x00\x01\x00"s);
    EXPECT_FALSE(largest.next());
    EXPECT_FALSE(largest.failed()) << "a full 64 KiB frame is allowed; its payload is awaited";
}

TEST(LinkWireFormat, TokenHeadersNeedTheirFixedPartAndRejectUnknownKinds)
{
    TokenHeader header;
    EXPECT_EQ(decodeTokenHeader("", header), DecodeStatus::NeedMore);
    EXPECT_EQ(decodeTokenHeader("I\x01\x00\x00"s, header), DecodeStatus::NeedMore);
    // A string header needs five fixed bytes, and three are not enough.
    EXPECT_EQ(decodeTokenHeader("T\x05\x00"s, header), DecodeStatus::NeedMore);
    EXPECT_EQ(decodeTokenHeader("Q", header), DecodeStatus::Invalid);

    // A length of 0xFFFFFFFF is accepted here, because decodeTokenHeader applies no limits.
    ASSERT_EQ(decodeTokenHeader("T\xFF\xFF\xFF\xFF"s, header), DecodeStatus::Complete);
    EXPECT_EQ(header.kind, TokenKind::String);
    EXPECT_EQ(header.size, 5u);
    EXPECT_EQ(header.length, 0xFFFFFFFFu) << "limits are the reader's to apply";

    ASSERT_EQ(decodeTokenHeader("I\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, header),
              DecodeStatus::Complete);
    EXPECT_EQ(header.integer, -2);
    EXPECT_EQ(header.size, 9u);

    std::string again;
    // Writing the decoded header back must reproduce the bytes it was read from.
    appendTokenHeader(again, header);
    EXPECT_EQ(again, "I\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s);
}
