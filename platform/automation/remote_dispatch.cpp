/*
 * Creates and drives objects that a separate server program serves over a local socket. For each
 * class, connectionFor reuses a live cached Connection, or connects to a running server, or starts
 * the program with -Embedding and polls until it answers the hello. The Create request then
 * returns a status and an object identifier, which a RemoteObject wraps. Each Dispatch call on
 * that object becomes a message on the shared Connection, and the connection stays open as long as
 * any RemoteObject holds it.
 */
#include "automation/remote_dispatch.h"

#include "automation/local_server_protocol.h"
#include "automation/local_server_socket.h"
#include "framework/archive_stream.h"
#include "framework/file_creation_mask.h"
#include "framework/process_start.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace morvane::automation {

using framework::ArchiveException;
using framework::ArchiveReader;
using namespace local_server;

namespace {

// How long a started server may take to begin listening.
constexpr auto ServerStartTimeout = std::chrono::seconds(30);
// Attempts to reach a server that is ending just as it is reached.
constexpr int CreationAttempts = 3;

// One client's connection to one server, shared by the objects it serves
// this client; it closes with the last of them.
class Connection
{
public:
    // The connection owns the descriptor from here on, and the destructor closes it.
    explicit Connection(int descriptor) : m_descriptor(descriptor) {}
    ~Connection() { ::close(m_descriptor); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Sends a request and waits for its reply; nothing once the server is gone.
    std::optional<std::string> request(const std::string& message)
    {
        // The lock covers both the send and the receive, so requests from concurrent threads
        // cannot receive each other's replies.
        std::lock_guard lock(m_mutex);
        if (m_broken || !sendAll(m_descriptor, message)) {
            m_broken = true;
            return std::nullopt;
        }
        std::optional<std::string> reply = receiveMessage(m_descriptor);
        // A receive that fails also marks the connection broken, so every later request returns
        // nothing without touching the socket.
        m_broken = !reply;
        return reply;
    }

    // Sends a request that has no reply.
    void post(const std::string& message)
    {
        std::lock_guard lock(m_mutex);
        // Nothing is awaited here, and a failed send only marks the connection broken for later
        // calls.
        if (!m_broken && !sendAll(m_descriptor, message))
            m_broken = true;
    }

private:
    int m_descriptor;
    std::mutex m_mutex;
    bool m_broken = false;
};

std::string currentDirectory()
{
    // The buffer doubles on each ERANGE, so a 5000-character path fails at 4096 and then fits at
    // 8192; any other error gives an empty directory.
    std::string directory(4096, '\0');
    while (!::getcwd(directory.data(), directory.size())) {
        if (errno != ERANGE)
            return {};
        directory.resize(directory.size() * 2);
    }
    // The result is cut at the terminator that getcwd wrote.
    directory.resize(directory.find('\0'));
    return directory;
}

// Every reply starts with a 32-bit status.
HResult readStatus(ArchiveReader& archive)
{
    return archive.readInt32();
}

class RemoteObject final : public Dispatch
{
public:
    RemoteObject(std::shared_ptr<Connection> connection, ObjectId id)
        : m_connection(std::move(connection)), m_id(id)
    {
    }

    HResult queryInterface(const Guid& iid, void** object) override
    {
        if (!object)
            return hresult::Pointer;
        // Only these two interfaces are served, and each hand-out adds a reference that is also
        // posted to the server.
        if (iid == IID_Unknown || iid == IID_Dispatch) {
            *object = static_cast<Dispatch*>(this);
            addRef();
            return hresult::Ok;
        }
        *object = nullptr;
        return hresult::NoInterface;
    }

    std::uint32_t addRef() override
    {
        // The server is told of every reference, so its count follows this one; the local count
        // starts at 1 for the reference created with the object.
        m_connection->post(referenceMessage(Request::AddReference));
        return ++m_references;
    }

    std::uint32_t release() override
    {
        m_connection->post(referenceMessage(Request::Release));
        const std::uint32_t left = --m_references;
        // The object deletes itself at zero, dropping its share of the connection, which closes if
        // it was the last share.
        if (left == 0)
            delete this;
        return left;
    }

    HResult idOfName(std::string_view name, DispId* id) override
    {
        if (!id)
            return hresult::Pointer;
        // Each request carries the request kind, then the object identifier, then its own fields.
        MessageWriter message(Request::IdOfName);
        writeId(message);
        message.archive().writeString(name);
        return call(message, [&](ArchiveReader& reply) { *id = reply.readInt32(); });
    }

    HResult memberInfo(DispId id, MemberInfo* info) override
    {
        MessageWriter message(Request::MemberInfo);
        writeId(message);
        message.archive().writeInt32(id);
        return call(message, [&](ArchiveReader& reply) {
            // The member information is read even when `info` is null.
            MemberInfo answer = readMemberInfo(reply);
            if (info)
                *info = std::move(answer);
        });
    }

    HResult invoke(DispId id, std::uint16_t flags, std::span<Variant> arguments, Variant* result,
                   ExceptionInfo* exception) override
    {
        const std::string message = encodeInvokeRequest(m_id, id, flags, arguments);
        // A request too large for one message is refused before anything is sent.
        if (!fitsInAMessage(message))
            return hresult::OutOfMemory;
        const std::optional<std::string> payload = m_connection->request(message);
        if (!payload)
            return hresult::Disconnected;
        InvokeReply reply;
        try {
            reply = decodeInvokeReply(*payload);
        } catch (const ArchiveException&) {
            // A reply that cannot be decoded leaves the arguments and the result untouched.
            return hresult::Fail;
        }
        writeBack(arguments, reply.referenceValues);
        if (result)
            *result = std::move(reply.result);
        // Exception details are copied only when the status says an exception was raised.
        if (exception && reply.status == hresult::Exception)
            *exception = std::move(reply.exception);
        return reply.status;
    }

private:
    // The identifier goes as its raw bytes, matching how createLocalServerObject reads it from the
    // Create reply.
    void writeId(MessageWriter& message) const { message.archive().writeBytes(&m_id, sizeof m_id); }

    std::string referenceMessage(Request request) const
    {
        MessageWriter message(request);
        writeId(message);
        return message.finish();
    }

    // Sends the request; on success `readAnswer` reads what follows the status.
    template <class ReadAnswer> HResult call(MessageWriter& message, ReadAnswer readAnswer)
    {
        const std::string request = message.finish();
        if (!fitsInAMessage(request))
            return hresult::OutOfMemory;
        const std::optional<std::string> payload = m_connection->request(request);
        if (!payload)
            return hresult::Disconnected;
        try {
            // The status is read first, and the rest is read only when the status shows success.
            ArchiveReader reply{std::string_view(*payload)};
            const HResult status = readStatus(reply);
            if (succeeded(status))
                readAnswer(reply);
            return status;
        } catch (const ArchiveException&) {
            return hresult::Fail;
        }
    }

    // The values the callee left in the by-reference arguments go back into
    // the caller's variables.
    static void writeBack(std::span<Variant> arguments, const std::vector<Variant>& values)
    {
        // Values are matched to by-reference arguments in order: with arguments (by value,
        // by-reference I4, by-reference String) and values (7, "x"), the I4 gets 7 and the String
        // gets "x". A value of another type is skipped but still used up, and running out of
        // values ends the write-back.
        std::size_t next = 0;
        for (Variant& argument : arguments) {
            if (!argument.isByReference())
                continue;
            if (next == values.size())
                return;
            const Variant& value = values[next++];
            if (value.type() != argument.type())
                continue;
            switch (value.type()) {
            case VarType::I2:
                argument.target<std::int16_t>() = value.i2();
                break;
            case VarType::I4:
                argument.target<std::int32_t>() = value.i4();
                break;
            case VarType::R8:
                argument.target<double>() = value.r8();
                break;
            case VarType::Bool:
                argument.target<bool>() = value.boolean();
                break;
            case VarType::String:
                argument.target<std::string>() = value.string();
                break;
            case VarType::Empty:
                break;
            }
        }
    }

    std::shared_ptr<Connection> m_connection;
    ObjectId m_id;
    std::atomic<std::uint32_t> m_references{1};
};

// Connects and introduces this client; nothing when no server answers.
std::shared_ptr<Connection> openConnection(const std::string& socket)
{
    // Any failure here, including a hello whose status is not a success, returns nothing, and the
    // connection closes as its last share goes.
    const int descriptor = connectTo(socket);
    if (descriptor < 0)
        return nullptr;
    auto connection = std::make_shared<Connection>(descriptor);
    const std::optional<std::string> reply = connection->request(encodeHelloRequest(
        currentDirectory(), static_cast<std::uint16_t>(framework::fileCreationMask())));
    if (!reply)
        return nullptr;
    try {
        ArchiveReader archive{std::string_view(*reply)};
        if (!succeeded(readStatus(archive)))
            return nullptr;
    } catch (const ArchiveException&) {
        return nullptr;
    }
    return connection;
}

// Starts the server program and waits until it listens.
std::shared_ptr<Connection> startServer(const std::string& programPath, const std::string& socket)
{
    // The server outlives this client: it must not hold the client's output.
    framework::StartOptions options;
    // The server's output goes to a log file rather than to this client's output.
    options.outputFile = serverLogPath(programPath);
    if (framework::startDetached({programPath, "-Embedding"}, options) <= 32)
        return nullptr;
    const auto deadline = std::chrono::steady_clock::now() + ServerStartTimeout;
    // The pauses between connection tries grow 5, 10, 20, 40, 80 ms and then stay at 100 ms until
    // the 30-second deadline.
    auto pause = std::chrono::milliseconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (auto connection = openConnection(socket))
            return connection;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
    return nullptr;
}

// The connection this client holds to a class's server, while any of its objects lives.
class ConnectionCache
{
public:
    std::shared_ptr<Connection> find(const Guid& clsid)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_connections.find(clsid.toString());
        // Only weak pointers are held, so the cache never keeps a connection open, and an expired
        // one reads as absent.
        return found == m_connections.end() ? nullptr : found->second.lock();
    }
    void remember(const Guid& clsid, const std::shared_ptr<Connection>& connection)
    {
        std::lock_guard lock(m_mutex);
        m_connections[clsid.toString()] = connection;
    }

private:
    std::mutex m_mutex;
    std::map<std::string, std::weak_ptr<Connection>> m_connections;
};

ConnectionCache& connections()
{
    // One cache serves the whole process and is created on first use.
    static ConnectionCache cache;
    return cache;
}

std::shared_ptr<Connection> connectionFor(const Guid& clsid, const std::string& programPath,
                                          const std::string& socket)
{
    // A cached connection is reused first, then a running server, and a new server is started only
    // when no server answers.
    if (auto cached = connections().find(clsid))
        return cached;
    std::shared_ptr<Connection> connection = openConnection(socket);
    if (!connection)
        connection = startServer(programPath, socket);
    if (connection)
        connections().remember(clsid, connection);
    return connection;
}

} // namespace

HResult createLocalServerObject(const Guid& clsid, const std::string& programPath,
                                Ref<Dispatch>& object)
{
    object.reset();
    // Without a socket directory no server can be reached, so creation fails before any connection
    // is tried.
    const std::optional<std::string> directory = socketDirectory();
    if (!directory)
        return hresult::ServerExecutionFailed;
    const std::string socket = socketPath(*directory, clsid);

    // The Create request is built once and sent unchanged on every attempt.
    MessageWriter create(Request::Create);
    writeGuid(create.archive(), clsid);
    const std::string request = create.finish();
    for (int attempt = 0; attempt < CreationAttempts; ++attempt) {
        const std::shared_ptr<Connection> connection = connectionFor(clsid, programPath, socket);
        if (!connection)
            return hresult::ServerExecutionFailed;
        const std::optional<std::string> reply = connection->request(request);
        // The server ended just as it was reached: the next attempt starts another.
        if (!reply) {
            // The lost connection is forgotten so that the next attempt connects again or starts a
            // server; objects already holding it keep their share.
            connections().remember(clsid, nullptr);
            continue;
        }
        try {
            ArchiveReader archive{std::string_view(*reply)};
            const HResult status = readStatus(archive);
            if (!succeeded(status))
                return status;
            ObjectId id = 0;
            archive.readBytes(&id, sizeof id);
            // The new object's single starting reference passes to the caller.
            object = Ref<Dispatch>::adopt(new RemoteObject(connection, id));
            return hresult::Ok;
        } catch (const ArchiveException&) {
            return hresult::Fail;
        }
    }
    // This is reached only when every attempt lost its reply.
    return hresult::ServerExecutionFailed;
}

} // namespace morvane::automation
