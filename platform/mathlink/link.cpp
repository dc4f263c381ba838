/*
 * Implements Link over a Unix stream socket in the environment's link directory. open either
 * connects to a named socket or binds a listening one, and connect accepts the other end and waits
 * for its hello frame. Put calls queue tokens in m_pendingData; sendPending wraps them into data
 * frames in m_outgoing and writes without blocking. Received bytes go to a frame decoder:
 * decodeFrame appends data frames to m_data, which the get and peek methods read through
 * availableData and consume, and passes message frames to the handler at once. Waits poll in short
 * slices so the yield function can abandon them.
 */
#include "mathlink/link.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace morvane::mathlink {

namespace {

// How long one wait lasts between two calls of the yield function.
constexpr int YieldIntervalMilliseconds = 10;
// Size of the stack buffer for one recv, and also the consumed prefix at which consume starts
// compacting m_data.
constexpr std::size_t ReadChunk = 64 * 1024;
// Data read ahead of the reader, and bytes not yet split into frames, are
// held up to these amounts; beyond them the socket is left to fill.
constexpr std::size_t MaxReadAhead = 1024 * 1024;
constexpr std::size_t MaxUndecoded = 4 * 1024 * 1024;
// How many generated names open tries while each one is already in use.
constexpr int MaxGeneratedNameAttempts = 100;

bool socketAddressFor(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    // Zeroing fills sun_path with NUL bytes. The size check keeps room for the terminating NUL, so
    // a path of sun_path's size or longer is refused as BadName rather than cut short.
    if (path.size() >= sizeof(address.sun_path))
        return false;
    // size() + 1 copies the terminating NUL as well.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int newSocket()
{
    // SOCK_CLOEXEC keeps the descriptor from being inherited by programs started later through
    // exec.
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

bool setNonBlocking(int descriptor)
{
    const int flags = ::fcntl(descriptor, F_GETFL);
    return flags >= 0 && ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool someoneListensAt(const sockaddr_un& address)
{
    const int probe = newSocket();
    if (probe < 0)
        return false;
    // Only ECONNREFUSED marks the socket file as left behind. A successful connect, or any other
    // failure, counts as a live listener, so an unclear case is never unlinked.
    const bool answered =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ||
        errno != ECONNREFUSED;
    ::close(probe);
    return answered;
}

// Binds and listens at path; a socket file left by a program that has
// ended is replaced.
LinkError listenAt(const std::string& path, int& listener)
{
    sockaddr_un address;
    if (!socketAddressFor(path, address))
        return LinkError::BadName;
    listener = newSocket();
    if (listener < 0)
        return LinkError::System;
    // Two attempts: the first bind may meet a socket file left behind, and after it is unlinked
    // the second bind is the last try.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            // A backlog of 1 is enough for the one peer. Non-blocking lets accept4 in connect
            // return EAGAIN and be polled.
            if (::listen(listener, 1) != 0 || !setNonBlocking(listener))
                break;
            return LinkError::Ok;
        }
        // Any error other than EADDRINUSE, or EADDRINUSE on the second attempt, ends as System.
        if (errno != EADDRINUSE || attempt > 0)
            break;
        // A live listener owns the name, so its file is left in place and the caller may try
        // another name.
        if (someoneListensAt(address)) {
            ::close(listener);
            listener = -1;
            return LinkError::NameInUse;
        }
        ::unlink(path.c_str());
    }
    ::close(listener);
    listener = -1;
    return LinkError::System;
}

LinkError connectTo(const std::string& path, int& socket)
{
    sockaddr_un address;
    if (!socketAddressFor(path, address))
        return LinkError::BadName;
    socket = newSocket();
    if (socket < 0)
        return LinkError::System;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        const int cause = errno;
        ::close(socket);
        socket = -1;
        // ENOENT (no socket file) and ECONNREFUSED (a file with no listener) both mean nobody
        // listens yet, so they become NoListener rather than System.
        return cause == ENOENT || cause == ECONNREFUSED ? LinkError::NoListener : LinkError::System;
    }
    // connect itself runs blocking; the socket becomes non-blocking only once it is connected.
    if (!setNonBlocking(socket)) {
        ::close(socket);
        socket = -1;
        return LinkError::System;
    }
    return LinkError::Ok;
}

std::string generatedName()
{
    static std::atomic<unsigned> counter{0};
    // The process id separates programs that share the directory, and the atomic counter separates
    // calls within one. For example, process 4242's first call gives "link-4242-1".
    return "link-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

} // namespace

std::unique_ptr<Link> Link::open(const Environment& environment, std::span<const std::string> words,
                                 LinkError& error)
{
    const std::optional<LinkArguments> arguments = parseLinkArguments(words, error);
    if (!arguments)
        return nullptr;
    const std::string directory = environment.linkDirectory() + "/";
    if (arguments->mode == LinkMode::Connect) {
        int socket = -1;
        error = connectTo(directory + arguments->name, socket);
        if (error != LinkError::Ok)
            return nullptr;
        // The connecting side has no listener and no socket path, because the file belongs to the
        // listener. Its hello is sent at once; the peer's hello is read later by connect.
        std::unique_ptr<Link> link(new Link(socket, -1, arguments->name, {}));
        appendHelloFrame(link->m_outgoing);
        if (!link->sendPending()) {
            error = link->m_error;
            return nullptr;
        }
        return link;
    }
    // An empty name asks for generated names; a given name is tried only once.
    const bool generate = arguments->name.empty();
    for (int attempt = 0; attempt < MaxGeneratedNameAttempts; ++attempt) {
        const std::string name = generate ? generatedName() : arguments->name;
        int listener = -1;
        error = listenAt(directory + name, listener);
        if (error == LinkError::Ok)
            return std::unique_ptr<Link>(new Link(-1, listener, name, directory + name));
        // Only a generated name that is in use is retried. Any other error returns with error set;
        // after MaxGeneratedNameAttempts names in use, error stays NameInUse.
        if (!generate || error != LinkError::NameInUse)
            break;
    }
    return nullptr;
}

Link::Link(int socket, int listener, std::string name, std::string socketPath)
    : m_socket(socket), m_listener(listener), m_name(std::move(name)),
      m_socketPath(std::move(socketPath))
{
}

Link::~Link()
{
    close();
}

bool Link::fail(LinkError error)
{
    // The held error is replaced only when isRecoverable accepts it, so an error that is not
    // recoverable stays once set. The false result lets callers write return fail(...).
    if (isRecoverable(m_error))
        m_error = error;
    return false;
}

// For a read that failed either on the link or on what it found: the
// link's own error, when there is one, is the one that stays.
bool Link::failUnlessInError(LinkError error)
{
    return m_error == LinkError::Ok ? fail(error) : false;
}

bool Link::clearError()
{
    // Only an error that isRecoverable accepts can be cleared; any other keeps the link failed for
    // good.
    if (!isRecoverable(m_error))
        return false;
    m_error = LinkError::Ok;
    return true;
}

bool Link::ready()
{
    // Any held error blocks reads and waits until clearError resets it, even a recoverable one.
    return m_error == LinkError::Ok && connect();
}

bool Link::connect()
{
    // Once both hellos have passed, later calls return at once; every reading method goes through
    // here via ready.
    if (m_connected)
        return true;
    if (m_error != LinkError::Ok)
        return false;
    if (m_socket < 0) {
        // Only the listening side gets here: it accepts until a peer arrives.
        while (m_socket < 0) {
            const int accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (accepted >= 0) {
                if (!setNonBlocking(accepted)) {
                    ::close(accepted);
                    return fail(LinkError::System);
                }
                m_socket = accepted;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ||
                       errno == ECONNABORTED) {
                const int listener = m_listener;
                pollfd entry{listener, POLLIN, 0};
                // A zero-timeout poll comes first, so a peer already waiting is accepted without
                // asking the yield function. With no yield function the poll waits without limit.
                if (::poll(&entry, 1, 0) == 0) {
                    if (m_yield && m_yield())
                        return fail(LinkError::WaitAbandoned);
                    ::poll(&entry, 1, m_yield ? YieldIntervalMilliseconds : -1);
                }
            } else {
                return fail(LinkError::System);
            }
        }
        // The name is no longer needed once the other end is in.
        ::unlink(m_socketPath.c_str());
        m_socketPath.clear();
        ::close(m_listener);
        m_listener = -1;
        std::string hello;
        appendHelloFrame(hello);
        // The hello goes to the front of m_outgoing so that it precedes anything queued earlier,
        // such as message frames from putMessage.
        m_outgoing.insert(0, hello);
    }
    // For the connecting side this sends whatever was queued after the hello that open already
    // sent.
    if (!sendPending())
        return false;
    // Frames already decoded are used before the socket is read again. A data or message frame
    // before the hello fails with Handshake.
    while (!m_helloReceived) {
        if (decodeFrame())
            continue;
        if (m_error != LinkError::Ok || !receive())
            return false;
    }
    // m_connected is set only after this end's hello is sent and the peer's hello has been
    // received.
    m_connected = true;
    return true;
}

void Link::close()
{
    if (m_socket >= 0) {
        // Queued output is sent on close only when no error, or a recoverable one, is held; it is
        // a best effort with its result ignored.
        if (m_error == LinkError::Ok || isRecoverable(m_error))
            sendPending();
        ::close(m_socket);
        m_socket = -1;
    }
    if (m_listener >= 0) {
        ::close(m_listener);
        m_listener = -1;
    }
    if (!m_socketPath.empty()) {
        ::unlink(m_socketPath.c_str());
        m_socketPath.clear();
    }
    m_connected = false;
    // From here on ready and every put fail, because m_error is no longer Ok.
    m_error = LinkError::Dead;
}

// ---- Receiving ----

std::string_view Link::availableData() const
{
    // m_dataStart marks how much of m_data has been consumed; the view covers only unread bytes.
    return std::string_view(m_data).substr(m_dataStart);
}

void Link::consume(std::size_t count)
{
    m_dataStart += count;
    // When everything is consumed the buffer is reset. Otherwise the consumed prefix is erased
    // only once it is at least ReadChunk and at least half the buffer, so each erase moves at most
    // as much as it frees. Example: 200 KiB held with 100 KiB consumed is compacted; with 10 KiB
    // consumed it is left alone.
    if (m_dataStart == m_data.size()) {
        m_data.clear();
        m_dataStart = 0;
    } else if (m_dataStart >= ReadChunk && m_dataStart >= m_data.size() / 2) {
        m_data.erase(0, m_dataStart);
        m_dataStart = 0;
    }
}

// Takes one frame off the received bytes: data joins the stream, a message
// goes to the handler at once. False when no complete frame is there.
bool Link::decodeFrame()
{
    std::optional<Frame> frame = m_decoder.next();
    if (!frame) {
        // No frame means either an incomplete frame, which is not an error, or a decoder failure,
        // which sets Protocol.
        if (m_decoder.failed())
            fail(LinkError::Protocol);
        return false;
    }
    if (frame->kind == FrameKind::Hello) {
        // A second hello is a Protocol error; a first hello with the wrong protocol name is a
        // Handshake error.
        if (m_helloReceived || frame->payload != ProtocolName) {
            fail(m_helloReceived ? LinkError::Protocol : LinkError::Handshake);
            return false;
        }
        m_helloReceived = true;
        return true;
    }
    // Before the hello, every other frame is a Handshake error.
    if (!m_helloReceived) {
        fail(LinkError::Handshake);
        return false;
    }
    if (frame->kind == FrameKind::Data) {
        m_data.append(frame->payload);
    } else {
        std::int32_t code = 0;
        // The first four payload bytes make the code with byte 3 as the most significant. For
        // example, bytes 01 00 00 00 give code 1.
        for (int i = 3; i >= 0; --i)
            code = static_cast<std::int32_t>(
                (static_cast<std::uint32_t>(code) << 8) |
                static_cast<unsigned char>(frame->payload[static_cast<std::size_t>(i)]));
        // The handler runs inside whichever read or send decoded the frame, not in the order of
        // the data stream.
        if (m_messageHandler)
            m_messageHandler(code);
    }
    return true;
}

// One non-blocking read from the socket into the frame decoder; true when
// bytes arrived.
bool Link::readSome()
{
    // After the peer has closed, no more reads are tried.
    if (m_socket < 0 || m_peerClosed)
        return false;
    char buffer[ReadChunk];
    for (;;) {
        // MSG_DONTWAIT keeps this from blocking whatever the descriptor's flags are.
        const ssize_t got = ::recv(m_socket, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got > 0) {
            // One chunk per call; callers loop while it returns true.
            m_decoder.append(std::string_view(buffer, static_cast<std::size_t>(got)));
            return true;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return false;
        // Zero bytes means the peer closed; any other recv error is treated the same way.
        m_peerClosed = true;
        return false;
    }
}

// Waits until the socket is ready for `events`, calling the yield function
// between short waits when there is one.
bool Link::waitForSocket(short events)
{
    pollfd entry{m_socket, events, 0};
    // A ready socket is taken without calling the yield function.
    if (::poll(&entry, 1, 0) > 0)
        return true;
    for (;;) {
        // The yield function is asked before each slice. When it returns true the wait ends with
        // WaitAbandoned; EINTR just repeats the poll.
        if (m_yield && m_yield())
            return fail(LinkError::WaitAbandoned);
        const int result = ::poll(&entry, 1, m_yield ? YieldIntervalMilliseconds : -1);
        if (result > 0)
            return true;
        if (result < 0 && errno != EINTR)
            return fail(LinkError::System);
    }
}

// Waits for more bytes from the other end. What this end has written goes
// out first, so that the other end has what it needs to answer.
bool Link::receive()
{
    if (m_socket < 0)
        return fail(LinkError::Dead);
    // Queued output is sent before waiting, otherwise both ends could wait on a request that was
    // never sent.
    if (!sendPending())
        return false;
    for (;;) {
        if (readSome())
            return true;
        // The peer closed and no bytes came: the link is Dead.
        if (m_peerClosed)
            return fail(LinkError::Dead);
        if (!waitForSocket(POLLIN))
            return false;
    }
}

bool Link::needData(std::size_t count)
{
    // Frames already received are decoded before the socket is read. A message frame decodes as
    // true without adding data, so the loop goes on.
    while (availableData().size() < count) {
        if (decodeFrame())
            continue;
        // decodeFrame may have set an error, which must end the loop before any further receive.
        if (m_error != LinkError::Ok || !receive())
            return false;
    }
    return true;
}

void Link::deliverPendingMessages()
{
    // Reads and decodes only what already arrived, without waiting, so message frames reach the
    // handler while nobody is reading.
    if (!m_connected || m_error != LinkError::Ok)
        return;
    // Both loops stop at their limits, leaving further bytes in the socket or the decoder rather
    // than buffering without bound.
    while (m_decoder.pendingBytes() < MaxUndecoded && readSome()) {
    }
    while (availableData().size() < MaxReadAhead && decodeFrame()) {
    }
}

// ---- Sending ----

void Link::queueOutgoingData()
{
    // Data put so far becomes frames before anything else is appended to m_outgoing, which keeps
    // data and messages in the order they were put.
    appendDataFrames(m_outgoing, m_pendingData);
    m_pendingData.clear();
}

bool Link::sendPending()
{
    // A listening link without a peer keeps its output queued; connect sends it after accept.
    if (m_socket < 0)
        return true;
    queueOutgoingData();
    std::size_t sent = 0;
    bool sentAll = true;
    while (sent < m_outgoing.size()) {
        const ssize_t result = ::send(m_socket, m_outgoing.data() + sent, m_outgoing.size() - sent,
                                      MSG_NOSIGNAL | MSG_DONTWAIT);
        if (result > 0) {
            sent += static_cast<std::size_t>(result);
            continue;
        }
        if (result < 0 && errno == EINTR)
            continue;
        // The kernel buffer is full.
        if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Takes in what the other end sends meanwhile, so that two ends
            // writing at once cannot block each other.
            const bool roomToRead = m_decoder.pendingBytes() < MaxUndecoded;
            if (roomToRead)
                readSome();
            // Waiting on POLLIN too, when there is room, wakes this end when the peer sends, so
            // its data can be drained.
            if (waitForSocket(roomToRead ? POLLOUT | POLLIN : POLLOUT))
                continue;
        } else {
            // A zero result, or any error besides EINTR and EAGAIN, marks the link Dead.
            fail(LinkError::Dead);
        }
        sentAll = false;
        break;
    }
    // Only the sent prefix is erased; what is left goes out on a later call.
    m_outgoing.erase(0, sent);
    return sentAll;
}

bool Link::flush()
{
    return ready() && sendPending();
}

bool Link::putMessage(std::int32_t code)
{
    if (m_error != LinkError::Ok)
        return false;
    // Data put before this message is framed first, so the other end sees the message after that
    // data.
    queueOutgoingData();
    appendMessageFrame(m_outgoing, code);
    return true;
}

bool Link::putFunction(std::string_view head, std::int32_t argumentCount)
{
    // A negative count or an overlong head is refused without setting an error. The function token
    // is followed by a symbol token holding the head.
    if (m_error != LinkError::Ok || argumentCount < 0 || head.size() > MaxSymbolBytes)
        return false;
    appendFunctionToken(m_pendingData, static_cast<std::uint32_t>(argumentCount));
    appendSymbolToken(m_pendingData, head);
    return true;
}

bool Link::putSymbol(std::string_view name)
{
    if (m_error != LinkError::Ok || name.size() > MaxSymbolBytes)
        return false;
    appendSymbolToken(m_pendingData, name);
    return true;
}

bool Link::putString(std::string_view text)
{
    if (m_error != LinkError::Ok || text.size() > MaxStringBytes)
        return false;
    appendStringToken(m_pendingData, text);
    return true;
}

bool Link::putInteger(std::int64_t value)
{
    if (m_error != LinkError::Ok)
        return false;
    appendIntegerToken(m_pendingData, value);
    return true;
}

bool Link::putDouble(double value)
{
    if (m_error != LinkError::Ok)
        return false;
    appendRealToken(m_pendingData, value);
    return true;
}

bool Link::endPacket()
{
    if (m_error != LinkError::Ok)
        return false;
    appendEndOfPacketToken(m_pendingData);
    return true;
}

bool Link::transferExpression(Link& source)
{
    if (m_error != LinkError::Ok || !source.ready())
        return false;
    // Counts tokens still owed. A function token adds its arguments plus its head symbol. For f[1,
    // x]: start 1; the function token (length 2) gives 1 + 3 - 1 = 3; f gives 2; 1 gives 1; x
    // gives 0.
    std::uint64_t expressionsLeft = 1;
    while (expressionsLeft > 0) {
        TokenHeader header;
        if (!source.peekHeader(0, header))
            return false;
        switch (header.kind) {
        case TokenKind::EndOfPacket:
            // The packet ended before the expression did; the error goes to the source link.
            return source.fail(LinkError::EndOfPacket);
        case TokenKind::Function:
            // Lengths are checked against the limits before anything is copied; a failure is the
            // source's error.
            if (header.length > MaxFunctionArguments)
                return source.fail(LinkError::TooLong);
            expressionsLeft += header.length + 1;
            break;
        case TokenKind::Symbol:
            if (header.length > MaxSymbolBytes)
                return source.fail(LinkError::TooLong);
            break;
        case TokenKind::String:
            if (header.length > MaxStringBytes)
                return source.fail(LinkError::TooLong);
            break;
        case TokenKind::Integer:
        case TokenKind::Real:
            break;
        }
        --expressionsLeft;
        appendTokenHeader(m_pendingData, header);
        // The header is consumed once copied, and a symbol or string payload is then copied in
        // chunks as it arrives.
        source.consume(header.size);
        if ((header.kind == TokenKind::Symbol || header.kind == TokenKind::String) &&
            !copyBytes(source, header.length))
            return false;
        // Once connected, a long transfer is sent in pieces, so m_pendingData does not grow with
        // the whole expression.
        if (m_pendingData.size() >= MaxDataFramePayload && m_connected && !sendPending())
            return false;
    }
    return true;
}

// ---- Reading ----

bool Link::peekHeader(std::size_t offset, TokenHeader& header)
{
    for (;;) {
        const std::string_view available = availableData();
        // The offset is clamped so that substr cannot throw when fewer bytes have arrived than the
        // offset.
        switch (decodeTokenHeader(available.substr(std::min(offset, available.size())), header)) {
        case DecodeStatus::Complete:
            return true;
        case DecodeStatus::Invalid:
            return fail(LinkError::Protocol);
        case DecodeStatus::NeedMore:
            // One byte more than is held is asked for, and then the header is decoded again from
            // the start.
            if (!needData(available.size() + 1))
                return false;
            break;
        }
    }
}

bool Link::peekFunctionHead(std::string& head, std::uint32_t& argumentCount, std::size_t& size)
{
    // Reads the function token and the head symbol after it without consuming them. size covers
    // both headers plus the head's text, for the caller to consume.
    TokenHeader function;
    if (!peekHeader(0, function) || function.kind != TokenKind::Function)
        return false;
    TokenHeader symbol;
    if (!peekHeader(function.size, symbol) || symbol.kind != TokenKind::Symbol ||
        symbol.length > MaxSymbolBytes)
        return false;
    // For example, headers of 2 and 2 bytes with the head List give size 8.
    size = function.size + symbol.size + symbol.length;
    if (!needData(size))
        return false;
    head.assign(availableData().substr(function.size + symbol.size, symbol.length));
    argumentCount = function.length;
    return true;
}

bool Link::readPayload(std::size_t length, std::string& out)
{
    if (!needData(length))
        return false;
    out.assign(availableData().substr(0, length));
    consume(length);
    return true;
}

bool Link::skipBytes(std::uint64_t count)
{
    while (count > 0) {
        // Bytes are dropped as they arrive, so the whole count never has to be held at once.
        if (availableData().empty() && !needData(1))
            return false;
        const auto step =
            static_cast<std::size_t>(std::min<std::uint64_t>(count, availableData().size()));
        consume(step);
        count -= step;
    }
    return true;
}

bool Link::copyBytes(Link& source, std::uint64_t count)
{
    while (count > 0) {
        // Payload is moved chunk by chunk from the source's received data into this link's pending
        // data.
        if (source.availableData().empty() && !source.needData(1))
            return false;
        const std::string_view chunk =
            source.availableData().substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(
                                                 count, source.availableData().size())));
        m_pendingData.append(chunk);
        count -= chunk.size();
        source.consume(chunk.size());
    }
    return true;
}

bool Link::skipRestOfPacket()
{
    // Discards tokens up to and including the end-of-packet token, then clears m_inPacket.
    for (;;) {
        TokenHeader header;
        if (!peekHeader(0, header))
            return false;
        consume(header.size);
        if (header.kind == TokenKind::EndOfPacket) {
            m_inPacket = false;
            return true;
        }
        // Only symbol and string tokens carry bytes after their header. A function's head and
        // arguments are tokens of their own, skipped by later rounds of the loop.
        if ((header.kind == TokenKind::Symbol || header.kind == TokenKind::String) &&
            !skipBytes(header.length))
            return false;
    }
}

PacketCode Link::nextPacket()
{
    // Any unread rest of the current packet is discarded before the next packet is looked at.
    if (!ready() || (m_inPacket && !skipRestOfPacket()))
        return PacketCode::Illegal;
    TokenHeader header;
    if (!peekHeader(0, header))
        return PacketCode::Illegal;
    // m_inPacket is set as soon as a packet starts, so a later nextPacket or newPacket skips what
    // is left of it.
    m_inPacket = true;
    std::string head;
    std::uint32_t argumentCount = 0;
    std::size_t size = 0;
    // Only a function whose head packetCodeOfHead knows is consumed. Anything else stays unread
    // and is reported as Return: a packet starting with an integer gives Return with the integer
    // still to read.
    if (header.kind == TokenKind::Function && peekFunctionHead(head, argumentCount, size)) {
        if (const std::optional<PacketCode> code = packetCodeOfHead(head)) {
            consume(size);
            return *code;
        }
    }
    // A peek that failed on a link error gives Illegal.
    return m_error == LinkError::Ok ? PacketCode::Return : PacketCode::Illegal;
}

bool Link::newPacket()
{
    if (m_error != LinkError::Ok)
        return false;
    return !m_inPacket || skipRestOfPacket();
}

std::optional<TokenKind> Link::nextKind()
{
    TokenHeader header;
    if (!ready() || !peekHeader(0, header))
        return std::nullopt;
    return header.kind;
}

bool Link::getFunction(std::string& head, std::int32_t& argumentCount)
{
    if (!ready())
        return false;
    std::uint32_t count = 0;
    std::size_t size = 0;
    // peekFunctionHead can fail on a link error or on a token of another kind. failUnlessInError
    // keeps the link's error in the first case and sets WrongKind in the second.
    if (!peekFunctionHead(head, count, size))
        return failUnlessInError(LinkError::WrongKind);
    // The count is checked before anything is consumed, so on TooLong the function token stays on
    // the link.
    if (count > MaxFunctionArguments)
        return fail(LinkError::TooLong);
    consume(size);
    argumentCount = static_cast<std::int32_t>(count);
    return true;
}

bool Link::checkFunction(std::string_view head, std::int32_t* argumentCount)
{
    if (!ready())
        return false;
    std::string found;
    std::uint32_t count = 0;
    std::size_t size = 0;
    if (!peekFunctionHead(found, count, size) || found != head)
        return failUnlessInError(LinkError::WrongKind);
    if (count > MaxFunctionArguments)
        return fail(LinkError::TooLong);
    consume(size);
    if (argumentCount != nullptr)
        *argumentCount = static_cast<std::int32_t>(count);
    return true;
}

std::optional<std::int64_t> Link::getInteger64()
{
    TokenHeader header;
    if (!ready() || !peekHeader(0, header))
        return std::nullopt;
    if (header.kind != TokenKind::Integer) {
        // Reaching the end of the packet is reported apart from a token of the wrong kind.
        fail(header.kind == TokenKind::EndOfPacket ? LinkError::EndOfPacket : LinkError::WrongKind);
        return std::nullopt;
    }
    consume(header.size);
    return header.integer;
}

std::optional<std::int32_t> Link::getInteger()
{
    TokenHeader header;
    if (!ready() || !peekHeader(0, header))
        return std::nullopt;
    // The range is checked before consuming, so a value such as 3000000000 fails with Overflow and
    // stays on the link.
    if (header.kind == TokenKind::Integer &&
        (header.integer < std::numeric_limits<std::int32_t>::min() ||
         header.integer > std::numeric_limits<std::int32_t>::max())) {
        fail(LinkError::Overflow);
        return std::nullopt;
    }
    // getInteger64 peeks again and reports EndOfPacket or WrongKind for other kinds.
    const std::optional<std::int64_t> value = getInteger64();
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<double> Link::getDouble()
{
    TokenHeader header;
    if (!ready() || !peekHeader(0, header))
        return std::nullopt;
    if (header.kind != TokenKind::Real) {
        fail(header.kind == TokenKind::EndOfPacket ? LinkError::EndOfPacket : LinkError::WrongKind);
        return std::nullopt;
    }
    consume(header.size);
    return header.real;
}

std::optional<std::string> Link::getString()
{
    TokenHeader header;
    if (!ready() || !peekHeader(0, header))
        return std::nullopt;
    if (header.kind != TokenKind::String) {
        fail(header.kind == TokenKind::EndOfPacket ? LinkError::EndOfPacket : LinkError::WrongKind);
        return std::nullopt;
    }
    if (header.length > MaxStringBytes) {
        fail(LinkError::TooLong);
        return std::nullopt;
    }
    std::string text;
    // The whole token must be buffered before its header is consumed, so a failed read leaves the
    // token intact. readPayload below then finds its bytes already there and cannot fail.
    if (!needData(header.size + header.length))
        return std::nullopt;
    consume(header.size);
    readPayload(header.length, text);
    return text;
}

std::optional<std::string> Link::getSymbol()
{
    TokenHeader header;
    if (!ready() || !peekHeader(0, header))
        return std::nullopt;
    if (header.kind != TokenKind::Symbol) {
        fail(header.kind == TokenKind::EndOfPacket ? LinkError::EndOfPacket : LinkError::WrongKind);
        return std::nullopt;
    }
    if (header.length > MaxSymbolBytes) {
        fail(LinkError::TooLong);
        return std::nullopt;
    }
    std::string name;
    if (!needData(header.size + header.length))
        return std::nullopt;
    consume(header.size);
    readPayload(header.length, name);
    return name;
}

std::optional<std::vector<double>> Link::getRealList()
{
    if (!ready())
        return std::nullopt;
    std::string head;
    std::uint32_t count = 0;
    std::size_t size = 0;
    if (!peekFunctionHead(head, count, size) || head != "List") {
        failUnlessInError(LinkError::WrongKind);
        return std::nullopt;
    }
    // The count is checked before the List head is consumed.
    if (count > MaxRealListLength) {
        fail(LinkError::TooLong);
        return std::nullopt;
    }
    consume(size);
    // Grows with the reals that really arrive, never ahead of them.
    std::vector<double> values;
    // A non-real element fails inside getDouble and returns nothing, with the List head and the
    // earlier reals already consumed.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::optional<double> value = getDouble();
        if (!value)
            return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

} // namespace morvane::mathlink
