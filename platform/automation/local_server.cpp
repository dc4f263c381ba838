/*
 * Serves one class to clients of the same user over a Unix socket in a socket directory.
 * serveLocalServerClass() starts a Server, which takes an exclusive lock on the class's lock file,
 * then listens and runs a poll loop; a live server already holding the lock means the class is
 * already served. Each client's bytes are split into length-prefixed messages, decoded into
 * requests and answered on the same socket. Objects made by the factory are kept in a table, with
 * counts per client, so a client that goes away releases all it held. The loop ends when no
 * objects or clients remain, on a termination signal, or when no first client comes in time.
 */
#include "automation/local_server.h"

#include "automation/disconnect_watch.h"
#include "automation/local_server_protocol.h"
#include "automation/local_server_socket.h"
#include "automation/ref.h"
#include "automation/termination_signals.h"
#include "framework/archive_stream.h"
#include "framework/cancellation.h"
#include "framework/file_creation_mask.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <variant>
#include <vector>

namespace morvane::automation {

using framework::ArchiveReader;
using framework::ArchiveWriter;
using namespace local_server;

namespace {

using Clock = std::chrono::steady_clock;

// How long a reply may wait for a client that does not read.
constexpr int ReplyTimeoutMilliseconds = 30'000;
// How long a new server waits for an ending one to give up the class.
constexpr auto HandOverTimeout = std::chrono::seconds(10);
// Bytes read from a client per read call, into a buffer on the stack of receive().
constexpr std::size_t ReadChunk = 64 * 1024;

// The client broke the protocol or went away.
struct ClientGone
{
};

struct Client
{
    int descriptor = -1;
    // A descriptor of the directory the client stands in, set by its hello; it is -1 until then,
    // or when that open fails.
    int directory = -1;
    // The permission bits that the client takes away from the files it creates.
    mode_t creationMask = 0;
    // Bytes received but not yet taken as complete messages.
    std::string input;
    // The references this client holds, by object.
    std::map<ObjectId, std::uint64_t> held;

    ~Client()
    {
        ::close(descriptor);
        if (directory >= 0)
            ::close(directory);
    }
};

// An object handed out to clients, with the sum of the references all clients hold on it. The
// entry, and with it the Ref, goes when that sum reaches zero.
struct ServedObject
{
    Ref<Dispatch> dispatch;
    std::uint64_t references = 0;
};

// Storage for the by-reference arguments of one call.
using ReferenceSlot = std::variant<std::int16_t, std::int32_t, double, bool, std::string>;

// Makes a by-reference Variant that points into the slot, so the slot must stay in place until the
// call has ended.
Variant referenceTo(ReferenceSlot& slot)
{
    return std::visit([](auto& held) { return Variant::reference(&held); }, slot);
}

// Picks the slot type from the argument's type. A string, an empty argument or any other type is
// stored as its string.
ReferenceSlot slotFor(const Variant& value)
{
    switch (value.type()) {
    case VarType::I2:
        return value.i2();
    case VarType::I4:
        return value.i4();
    case VarType::R8:
        return value.r8();
    case VarType::Bool:
        return value.boolean();
    case VarType::String:
    case VarType::Empty:
        break;
    }
    return value.string();
}

// Reads and replies then never stall the whole server on one client; receive() and reply() handle
// the resulting EAGAIN.
void setNonBlocking(int descriptor)
{
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
}

// A peer is accepted only when its kernel-reported user ID equals this process's; failing to read
// the credentials also rejects it.
bool sameUser(int descriptor)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
           credentials.uid == ::getuid();
}

class Server
{
public:
    // Keeps the process's own creation mask for clients that have not sent theirs.
    Server(const Guid& clsid, ClassFactory& factory, const LocalServerOptions& options)
        : m_clsid(clsid), m_factory(factory), m_options(options),
          m_ownCreationMask(framework::fileCreationMask())
    {
    }
    // Leaves nothing behind in the socket directory: the socket, the lock
    // (removed while still held; the next server checks that the lock it
    // takes is still the file's) and the directory itself once it is empty.
    ~Server()
    {
        // Clients and objects are dropped first, releasing every served object before the socket
        // and lock go.
        m_clients.clear();
        m_objects.clear();
        if (m_listener >= 0) {
            ::close(m_listener);
            ::unlink(m_socketPath.c_str());
        }
        // Only the owner of the class removes the lock file, and it does so before closing the
        // lock. A waiting server that then takes its lock sees the file gone and makes it anew.
        if (m_ownsClass)
            ::unlink(m_lockPath.c_str());
        if (m_lock >= 0)
            ::close(m_lock);
        // rmdir fails, leaving the directory in place, while other files remain in it.
        if (m_ownsClass)
            ::rmdir(m_directory.c_str());
    }

    enum class Start
    {
        Listening,
        AlreadyServed,
        Failed,
    };

    Start start()
    {
        if (!findDirectory())
            return Start::Failed;
        // AlreadyServed or Failed goes back to the caller without listening.
        const Start ownership = takeClass();
        if (ownership != Start::Listening)
            return ownership;
        return listen() ? Start::Listening : Start::Failed;
    }

    // Serves until the last object is gone or a termination signal comes.
    void run()
    {
        const auto started = Clock::now();
        while (!m_signals.requested()) {
            // With nothing left and nothing pending, the server ends at once after a first client;
            // before one, it ends only when the first-client timeout has passed. The
            // pending-connection check keeps a client that is connecting from being turned away.
            if (m_objects.empty() && m_clients.empty() && !connectionWaiting()) {
                if (m_hadClient || Clock::now() - started >= m_options.firstClientTimeout)
                    return;
            }
            // Slots 0 and 1 are the listener and the signal descriptor; clients follow from slot
            // 2, in m_clients order.
            std::vector<pollfd> watched{{m_listener, POLLIN, 0},
                                        {m_signals.descriptor(), POLLIN, 0}};
            for (const auto& client : m_clients)
                watched.push_back({client->descriptor, POLLIN, 0});
            // Once a client has come, poll blocks without limit; before that it waits only for
            // what is left of the first-client timeout, never a negative time.
            int timeout = -1;
            if (!m_hadClient) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    m_options.firstClientTimeout - (Clock::now() - started));
                timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
            }
            // A poll interrupted by a signal goes round again; any other poll error ends the
            // server.
            if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR)
                return;
            if (m_signals.requested())
                return;
            // Accepting happens before serving, and new clients are appended after the polled
            // ones, so they are not in watched until the next round.
            if (watched[0].revents & POLLIN)
                acceptClients();
            // Clients answered in this round, by descriptor: the list may change meanwhile.
            for (std::size_t i = 2; i < watched.size(); ++i)
                if (watched[i].revents)
                    serve(watched[i].fd);
        }
    }

private:
    bool findDirectory()
    {
        // Without a socket directory the server cannot start; the socket and lock paths are both
        // derived from it.
        const std::optional<std::string> directory = socketDirectory();
        if (!directory)
            return false;
        m_directory = *directory;
        m_socketPath = socketPath(m_directory, m_clsid);
        m_lockPath = lockPath(m_directory, m_clsid);
        return true;
    }

    // Takes the class's lock. A lock held by a server that still answers
    // means the class is served; one held by a server that no longer
    // answers is waited for, since that server is ending. An ending server
    // removes its lock file, and the directory when it is empty: a lock
    // taken on a removed file counts for nothing, and the file is made anew.
    Start takeClass()
    {
        // The whole hand-over, retries after a removed lock file included, is bounded by
        // HandOverTimeout.
        const auto deadline = Clock::now() + HandOverTimeout;
        while (Clock::now() < deadline) {
            // After a lock on a removed file was dropped, the file is opened, and created if need
            // be, again.
            if (m_lock < 0 && !openLock())
                return Start::Failed;
            if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
                // Holding the lock counts only if the descriptor's file is still the one at the
                // lock path; an ending server may have unlinked it between open and flock.
                if (lockIsTheFiles()) {
                    m_ownsClass = true;
                    return Start::Listening;
                }
                ::close(m_lock);
                m_lock = -1;
                continue;
            }
            // EWOULDBLOCK means another process holds the lock; any other error fails the start.
            if (errno != EWOULDBLOCK)
                return Start::Failed;
            // A holder that accepts a connection is serving. One that does not is taken to be
            // ending, and the lock is tried again every 20 milliseconds.
            if (const int probe = connectTo(m_socketPath); probe >= 0) {
                ::close(probe);
                return Start::AlreadyServed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return Start::Failed;
    }

    bool openLock()
    {
        // ENOENT means the directory itself was removed by an ending server, so findDirectory runs
        // again and the open is retried once.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // O_NOFOLLOW refuses a symbolic link at the lock path; mode 0600 applies only when the
            // file is created.
            m_lock = ::open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_lock >= 0)
                return true;
            if (errno != ENOENT || !findDirectory())
                return false;
        }
        return false;
    }

    bool lockIsTheFiles() const
    {
        struct stat held
        {
        };
        struct stat named
        {
        };
        // lstat, not stat, so the path's own entry is compared by device and inode with the open
        // file.
        return ::fstat(m_lock, &held) == 0 && ::lstat(m_lockPath.c_str(), &named) == 0 &&
               held.st_dev == named.st_dev && held.st_ino == named.st_ino;
    }

    bool listen()
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path and its terminating zero must fit in sun_path, or the server does not start.
        if (m_socketPath.size() >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path, m_socketPath.c_str(), m_socketPath.size() + 1);
        // A socket left by a server that died; the lock says none runs.
        ::unlink(m_socketPath.c_str());
        // The listener is non-blocking so that acceptClients can drain it until accept fails.
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_listener < 0)
            return false;
        return ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
                   0 &&
               ::listen(m_listener, 64) == 0;
    }

    bool connectionWaiting() const
    {
        pollfd listener{m_listener, POLLIN, 0};
        return ::poll(&listener, 1, 0) > 0 && (listener.revents & POLLIN);
    }

    void acceptClients()
    {
        while (true) {
            // Loops until accept fails, which on the non-blocking listener includes having no
            // connection left. The new socket is not made non-blocking by these flags, hence
            // setNonBlocking below.
            const int descriptor = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (descriptor < 0)
                return;
            // A peer of another user is closed at once and never counts as a client.
            if (!sameUser(descriptor)) {
                ::close(descriptor);
                continue;
            }
            setNonBlocking(descriptor);
            auto client = std::make_unique<Client>();
            client->descriptor = descriptor;
            client->creationMask = m_ownCreationMask;
            m_clients.push_back(std::move(client));
            // From here on the first-client timeout no longer applies.
            m_hadClient = true;
        }
    }

    void serve(int descriptor)
    {
        // The client may have been removed earlier in this round, so it is looked up by
        // descriptor.
        Client* client = clientOn(descriptor);
        if (!client)
            return;
        try {
            // All readable bytes are drained first, then every complete message is handled in
            // order; a partial message waits in input for a later round.
            receive(*client);
            while (!m_signals.requested()) {
                const std::optional<std::string> payload = takeMessage(*client);
                if (!payload)
                    break;
                handle(*client, *payload);
            }
        } catch (const ClientGone&) {
            // Each of these failures drops only this client, with all it held, and the server goes
            // on.
            disconnect(*client);
        } catch (const framework::ArchiveException&) {
            disconnect(*client);
        } catch (const std::bad_alloc&) {
            disconnect(*client);
        }
    }

    Client* clientOn(int descriptor) const
    {
        for (const auto& client : m_clients)
            if (client->descriptor == descriptor)
                return client.get();
        return nullptr;
    }

    void receive(Client& client)
    {
        char chunk[ReadChunk];
        while (true) {
            // Reads until the socket would block. A read of zero, which is the peer's end, or an
            // error other than EINTR or EAGAIN counts as the client gone.
            const ssize_t got = ::read(client.descriptor, chunk, sizeof chunk);
            if (got > 0) {
                client.input.append(chunk, static_cast<std::size_t>(got));
                // The length prefix is checked as soon as it has arrived, so a client announcing
                // an unacceptable length is dropped before more is buffered.
                if (client.input.size() >= LengthPrefixSize && !messageLength(client))
                    throw ClientGone();
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;
            throw ClientGone();
        }
    }

    static std::optional<std::uint32_t> messageLength(const Client& client)
    {
        std::array<std::uint8_t, LengthPrefixSize> prefix;
        std::memcpy(prefix.data(), client.input.data(), LengthPrefixSize);
        // announcedLength decides which lengths are acceptable; nothing means the client broke the
        // protocol.
        return announcedLength(prefix);
    }

    static std::optional<std::string> takeMessage(Client& client)
    {
        if (client.input.size() < LengthPrefixSize)
            return std::nullopt;
        const std::optional<std::uint32_t> length = messageLength(client);
        if (!length)
            throw ClientGone();
        // If the prefix announces 10 bytes and only 8 have followed it, nothing is taken until the
        // rest arrives.
        if (client.input.size() - LengthPrefixSize < *length)
            return std::nullopt;
        std::string payload = client.input.substr(LengthPrefixSize, *length);
        // Prefix and payload are removed together, leaving the start of any next message at the
        // front.
        client.input.erase(0, LengthPrefixSize + *length);
        return payload;
    }

    void reply(Client& client, const std::string& message)
    {
        std::size_t done = 0;
        while (done < message.size()) {
            // MSG_NOSIGNAL makes a closed peer an error here rather than a SIGPIPE.
            const ssize_t sent = ::send(client.descriptor, message.data() + done,
                                        message.size() - done, MSG_NOSIGNAL);
            if (sent > 0) {
                done += static_cast<std::size_t>(sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            pollfd writable{client.descriptor, POLLOUT, 0};
            // A full socket is waited on for up to ReplyTimeoutMilliseconds per stall. A timeout,
            // a poll error or any other send outcome drops the client.
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
                ::poll(&writable, 1, ReplyTimeoutMilliseconds) > 0)
                continue;
            throw ClientGone();
        }
    }

    void replyStatus(Client& client, HResult status)
    {
        MessageWriter message;
        message.archive().writeInt32(status);
        reply(client, message.finish());
    }

    // Calls run where the client stands, so that relative paths mean the same
    // on both sides, and create files with the client's mask, so that each
    // client's new files have the permissions its own would have.
    static void actForClient(const Client& client)
    {
        // With no directory of the client's, or when fchdir fails, the call runs in whatever
        // directory the process is already in.
        if (client.directory >= 0) [[maybe_unused]]
            const int ignored = ::fchdir(client.directory);
        ::umask(client.creationMask);
    }

    // The object, when this client holds a reference to it.
    Dispatch* heldObject(const Client& client, ObjectId id) const
    {
        // A client reaches only objects it holds. For a held ID, m_objects.at cannot miss, since
        // each held count is part of the object's total.
        if (!client.held.contains(id))
            return nullptr;
        return m_objects.at(id).dispatch.get();
    }

    static ObjectId readObjectId(ArchiveReader& archive)
    {
        ObjectId id = 0;
        // The ID travels as raw bytes in host byte order, which both ends of a Unix socket share.
        archive.readBytes(&id, sizeof id);
        return id;
    }

    void handle(Client& client, const std::string& payload)
    {
        ArchiveReader archive{std::string_view(payload)};
        // The first byte selects the request; a value outside the enumeration falls out of the
        // switch and drops the client.
        const auto request = static_cast<Request>(archive.readByte());
        switch (request) {
        case Request::Hello:
            return hello(client, archive);
        case Request::Create:
            return create(client, archive);
        // AddReference and Release get no reply.
        case Request::AddReference:
            return addReference(client, readObjectId(archive));
        case Request::Release:
            return release(client, readObjectId(archive));
        case Request::IdOfName:
            return idOfName(client, archive);
        case Request::MemberInfo:
            return memberInfo(client, archive);
        case Request::Invoke:
            return invoke(client, decodeInvokeRequest(archive));
        }
        throw ClientGone();
    }

    void hello(Client& client, ArchiveReader& archive)
    {
        const HelloRequest hello = decodeHelloRequest(archive);
        // A version mismatch is answered with Fail and leaves the client as it was.
        if (hello.version != ProtocolVersion)
            return replyStatus(client, hresult::Fail);
        // Only the first hello sets the directory and mask; a later one is answered but changes
        // nothing. If the open fails, the directory stays -1 while the mask is still taken.
        if (client.directory < 0) {
            client.directory = ::open(hello.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            client.creationMask = hello.creationMask;
        }
        replyStatus(client, hresult::Ok);
    }

    void create(Client& client, ArchiveReader& archive)
    {
        // Only the class this server was started for is created.
        if (readGuid(archive) != m_clsid)
            return replyStatus(client, hresult::ClassNotAvailable);
        // The factory runs in the client's directory and with its mask, as a call does.
        actForClient(client);
        Ref<Dispatch> object;
        const HResult status =
            m_factory.createInstance(IID_Dispatch, reinterpret_cast<void**>(object.put()));
        // A success without an object is reported as Fail.
        if (!succeeded(status) || !object)
            return replyStatus(client, succeeded(status) ? hresult::Fail : status);
        // IDs count up from m_nextId, and the new object starts with one reference, held by this
        // client.
        const ObjectId id = m_nextId++;
        m_objects[id] = {std::move(object), 1};
        client.held[id] = 1;
        MessageWriter message;
        message.archive().writeInt32(hresult::Ok);
        message.archive().writeBytes(&id, sizeof id);
        reply(client, message.finish());
    }

    void addReference(Client& client, ObjectId id)
    {
        const auto held = client.held.find(id);
        // A client can add references only to objects it already holds; anything else is ignored,
        // without a reply.
        if (held == client.held.end())
            return;
        ++held->second;
        ++m_objects.at(id).references;
    }

    void release(Client& client, ObjectId id)
    {
        const auto held = client.held.find(id);
        if (held == client.held.end())
            return;
        // The client's entry goes when its count reaches zero, after which the client can no
        // longer reach the object.
        if (--held->second == 0)
            client.held.erase(held);
        // Releasing may destroy the object, so it runs in the client's directory and with its mask
        // as well.
        actForClient(client);
        dropReferences(id, 1);
    }

    void dropReferences(ObjectId id, std::uint64_t count)
    {
        const auto object = m_objects.find(id);
        // The caller passes an ID with a live object; the object is erased, releasing its Ref,
        // when the total reaches zero.
        object->second.references -= count;
        if (object->second.references == 0)
            m_objects.erase(object);
    }

    void idOfName(Client& client, ArchiveReader& archive)
    {
        Dispatch* object = heldObject(client, readObjectId(archive));
        const std::string name = archive.readString();
        // For an object the client does not hold, only the status is sent, with no ID.
        if (!object)
            return replyStatus(client, hresult::Disconnected);
        DispId id = DispIdUnknown;
        const HResult status = object->idOfName(name, &id);
        MessageWriter message;
        message.archive().writeInt32(status);
        // The ID is sent with the status even when the lookup failed.
        message.archive().writeInt32(id);
        reply(client, message.finish());
    }

    void memberInfo(Client& client, ArchiveReader& archive)
    {
        Dispatch* object = heldObject(client, readObjectId(archive));
        const DispId id = archive.readInt32();
        if (!object)
            return replyStatus(client, hresult::Disconnected);
        MemberInfo info;
        const HResult status = object->memberInfo(id, &info);
        MessageWriter message;
        message.archive().writeInt32(status);
        // The member information follows only on success.
        if (succeeded(status))
            writeMemberInfo(message.archive(), info);
        reply(client, message.finish());
    }

    void invoke(Client& client, InvokeRequest request)
    {
        Dispatch* object = heldObject(client, request.object);
        InvokeReply answer;
        if (!object) {
            // An object the client does not hold is answered as disconnected.
            answer.status = hresult::Disconnected;
            return reply(client, encodeInvokeReply(answer));
        }
        // By-reference arguments point at slots whose values travel back.
        std::deque<ReferenceSlot> slots;
        std::vector<Variant> arguments;
        // A deque keeps each slot's address fixed as later slots are added, so the by-reference
        // Variants stay valid; arguments keep their call order.
        for (WireArgument& argument : request.arguments) {
            if (argument.byReference)
                arguments.push_back(referenceTo(slots.emplace_back(slotFor(argument.value))));
            else
                arguments.push_back(std::move(argument.value));
        }
        actForClient(client);
        {
            // The scope ties the watch to this client's socket for the length of the call.
            const DisconnectWatch::Scope watching(m_watch, client.descriptor);
            answer.status = object->invoke(request.member, request.flags, arguments, &answer.result,
                                           &answer.exception);
        }
        // An abandoned call has nobody to answer: its client has gone, or the
        // server is ending.
        if (framework::cancellationRequested()) {
            // On a termination signal nothing is sent, and the loop then ends the server.
            if (m_signals.requested())
                return;
            // The cancellation is cleared so the next call starts afresh, then this client is
            // dropped.
            framework::clearCancellation();
            throw ClientGone();
        }
        // The result and each slot are sent through value(), and the slots go back in the order of
        // the by-reference arguments.
        answer.result = answer.result.value();
        for (ReferenceSlot& slot : slots)
            answer.referenceValues.push_back(referenceTo(slot).value());
        std::string message = encodeInvokeReply(answer);
        // A reply too large for one message is replaced by an OutOfMemory status with no result.
        if (!fitsInAMessage(message)) {
            InvokeReply tooLarge;
            tooLarge.status = hresult::OutOfMemory;
            message = encodeInvokeReply(tooLarge);
        }
        reply(client, message);
    }

    // Everything the client held is released with it.
    void disconnect(Client& client)
    {
        // The releases may destroy objects, so they run in the client's directory and with its
        // mask.
        actForClient(client);
        for (const auto& [id, count] : client.held)
            dropReferences(id, count);
        // Erasing destroys the Client, closing its socket and directory, so the reference passed
        // in must not be used afterwards.
        std::erase_if(m_clients, [&](const auto& each) { return each.get() == &client; });
    }

    Guid m_clsid;
    ClassFactory& m_factory;
    LocalServerOptions m_options;
    // For a client that has not told its own.
    mode_t m_ownCreationMask;
    TerminationSignals m_signals;
    DisconnectWatch m_watch;
    std::string m_directory;
    std::string m_socketPath;
    std::string m_lockPath;
    int m_lock = -1;
    bool m_ownsClass = false;
    int m_listener = -1;
    bool m_hadClient = false;
    std::vector<std::unique_ptr<Client>> m_clients;
    // Every served object with its total reference count, keyed by the ID sent to clients.
    std::map<ObjectId, ServedObject> m_objects;
    ObjectId m_nextId = 1;
};

} // namespace

int serveLocalServerClass(const Guid& clsid, ClassFactory& factory,
                          const LocalServerOptions& options)
{
    // Returns 0 when the class is served, by this server or by another, and 1 when this one could
    // not start.
    Server server(clsid, factory, options);
    switch (server.start()) {
    case Server::Start::AlreadyServed:
        return 0;
    case Server::Start::Failed:
        return 1;
    case Server::Start::Listening:
        break;
    }
    server.run();
    return 0;
}

} // namespace morvane::automation
