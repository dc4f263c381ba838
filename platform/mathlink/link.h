// One end of a link between two programs: expressions written and read in
// packets, and out-of-band messages (terminate, interrupt, abort).
//
// Writing is buffered: nothing leaves the program before flush(), or before
// a read that has to wait for the other end. Reads wait for data when they
// need it; while waiting they call the yield function, and a wait ends when
// that function answers true. Messages from the other end go to the message
// handler as soon as the frame that carries them is read.
//
// After a failed operation the link is in error and every further operation
// fails until clearError(), which succeeds only for errors that leave the
// stream intact (see isRecoverable). Lengths and counts from the other end
// are checked against the limits of wire_format.h before anything is held.
#pragma once

#include "mathlink/environment.h"
#include "mathlink/link_arguments.h"
#include "mathlink/link_error.h"
#include "mathlink/packet_codes.h"
#include "mathlink/wire_format.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::mathlink {

class Link
{
public:
    // Called repeatedly while the link waits; true stops the wait.
    using YieldFunction = std::function<bool()>;
    // Called with the code of each message from the other end.
    using MessageHandler = std::function<void(std::int32_t code)>;

    // Opens the link the words name (see parseLinkArguments). A connecting
    // link is connected to its listener on return; a listening link waits
    // for the other end in connect().
    static std::unique_ptr<Link> open(const Environment& environment,
                                      std::span<const std::string> words, LinkError& error);
    ~Link();

    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    const std::string& name() const { return m_name; }
    // Completes the connection: accepts the other end when listening, and
    // exchanges the handshake. True once connected.
    bool connect();
    // Sends what is buffered, as far as the other end takes it, and closes.
    void close();

    void setYieldFunction(YieldFunction yield) { m_yield = std::move(yield); }
    void setMessageHandler(MessageHandler handler) { m_messageHandler = std::move(handler); }
    // Queues a message after what has been written so far; flush() sends it.
    bool putMessage(std::int32_t code);
    // Reads what has arrived, without waiting, and hands the messages in it
    // to the message handler; data is kept for later reads.
    void deliverPendingMessages();

    bool putFunction(std::string_view head, std::int32_t argumentCount);
    bool putSymbol(std::string_view name);
    bool putString(std::string_view text);
    bool putInteger(std::int64_t value);
    bool putDouble(double value);
    bool endPacket();
    bool flush();
    // Copies the next expression of `source` (which may be this link) into
    // what this link writes.
    bool transferExpression(Link& source);

    // Skips the rest of the current packet, if any, and reads the head of
    // the next one: the code of a packet head (taken off the packet), or
    // Return for a packet without one. Illegal when the read fails.
    PacketCode nextPacket();
    // Skips the rest of the current packet. Nothing to skip when the packet
    // has been read to its end: a packet is never skipped twice.
    bool newPacket();
    // The kind of the next token, without reading it.
    std::optional<TokenKind> nextKind();
    // Reads a function head and its argument count when the head is `head`;
    // otherwise reads nothing and fails.
    bool checkFunction(std::string_view head, std::int32_t* argumentCount = nullptr);
    bool getFunction(std::string& head, std::int32_t& argumentCount);
    std::optional<std::int32_t> getInteger();
    std::optional<std::int64_t> getInteger64();
    std::optional<double> getDouble();
    std::optional<std::string> getString();
    std::optional<std::string> getSymbol();
    // A List of reals only.
    std::optional<std::vector<double>> getRealList();

    LinkError error() const { return m_error; }
    bool clearError();

private:
    Link(int socket, int listener, std::string name, std::string socketPath);

    bool fail(LinkError error);
    bool failUnlessInError(LinkError error);
    bool ready();
    std::string_view availableData() const;
    void consume(std::size_t count);

    bool decodeFrame();
    bool readSome();
    bool waitForSocket(short events);
    bool receive();
    bool needData(std::size_t count);
    bool sendPending();
    void queueOutgoingData();

    bool peekHeader(std::size_t offset, TokenHeader& header);
    // A function token whose head is a symbol: its head, its argument count
    // and the bytes of both tokens. False, without error, for anything else.
    bool peekFunctionHead(std::string& head, std::uint32_t& argumentCount, std::size_t& size);
    bool readPayload(std::size_t length, std::string& out);
    bool skipBytes(std::uint64_t count);
    bool copyBytes(Link& source, std::uint64_t count);
    bool skipRestOfPacket();

    int m_socket = -1;
    int m_listener = -1;
    std::string m_name;
    std::string m_socketPath;
    bool m_connected = false;
    bool m_helloReceived = false;
    bool m_peerClosed = false;
    bool m_inPacket = false;
    LinkError m_error = LinkError::Ok;

    FrameDecoder m_decoder;
    std::string m_data;
    std::size_t m_dataStart = 0;
    std::string m_pendingData;
    std::string m_outgoing;

    YieldFunction m_yield;
    MessageHandler m_messageHandler;
};

} // namespace morvane::mathlink
