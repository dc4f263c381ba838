// The bytes a program sends over a link, as the host reads them. The harness
// plays the program's end on a plain socket: after the handshake it sends
// the input's bytes (the first one aside) and shuts its side, then the
// host's end reads packet after packet until the link fails. The first byte
// chooses how: whole expressions, as mlhost reads them, or lists of reals,
// as the algebra bridge reads its arguments.
#include "host/link_expressions.h"
#include "mathlink/environment.h"
#include "mathlink/link.h"
#include "support/input_file.h"

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace morvane;
using namespace morvane::mathlink;

namespace {

// More would not fit into the socket before the host starts reading.
constexpr std::size_t MaxInputSize = 64 * 1024;

const Environment& environment()
{
    static const Environment made = [] {
        const std::string directory = fuzz::inputDirectory() + "/links";
        std::optional<Environment> environment = Environment::initialize(directory);
        if (!environment)
            std::abort();
        return *environment;
    }();
    return made;
}

// Connects to the listening link and sends a hello and the bytes.
int sendAsProgram(const std::string& name, std::string_view bytes)
{
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = environment().linkDirectory() + "/" + name;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        std::abort();
    std::string stream;
    appendHelloFrame(stream);
    stream.append(bytes);
    for (std::size_t sent = 0; sent < stream.size();) {
        const ssize_t result =
            ::send(descriptor, stream.data() + sent, stream.size() - sent, MSG_NOSIGNAL);
        if (result <= 0)
            std::abort();
        sent += static_cast<std::size_t>(result);
    }
    ::shutdown(descriptor, SHUT_WR);
    return descriptor;
}

void readPackets(Link& link, bool realLists)
{
    while (link.nextPacket() != PacketCode::Illegal) {
        const bool read =
            realLists ? link.getRealList().has_value() : host::readExpression(link).has_value();
        if (!read && !link.clearError())
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > MaxInputSize)
        return 0;
    const std::vector<std::string> words{"-linkname", "fuzz", "-linkmode", "listen"};
    LinkError error = LinkError::Ok;
    std::unique_ptr<Link> link = Link::open(environment(), words, error);
    if (!link)
        std::abort();
    // Everything is in the socket before the host reads: no wait lasts.
    link->setYieldFunction([calls = 0]() mutable { return ++calls > 100; });
    const int program =
        sendAsProgram("fuzz", std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (link->connect())
        readPackets(*link, data[0] % 2 == 1);
    link->close();
    ::close(program);
    return 0;
}
