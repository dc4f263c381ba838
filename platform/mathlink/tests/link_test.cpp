/*
 * Exercises Link end to end over real Unix sockets. LinkPairTest opens a listening host and a
 * connecting program in a private link directory; one end writes and flushes, and the other reads
 * on the same thread. The tests cover packet heads and skipping, failed reads and clearing, length
 * limits, the handshake, out-of-band messages, a peer that closes, copying an expression, opening
 * errors and socket files. RawPeer plays a malformed other end by writing bytes straight to a
 * listener's socket. The last tests check the link directory and how command-line words are cut.
 */
#include "link_pair.h"
#include "mathlink/link_arguments.h"

#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace morvane::mathlink;
using namespace morvane::mathlink::test_support;
using namespace std::string_literals;
namespace fs = std::filesystem;

namespace {

// A peer that writes raw bytes, to play a broken or hostile other end.
class RawPeer
{
public:
    // Connects at once, because the kernel queues the connection until the listening Link accepts
    // it in connect(). The zeroed address and a copy of at most size-1 bytes keep sun_path
    // terminated.
    explicit RawPeer(const std::string& path)
    {
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        EXPECT_EQ(::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    ~RawPeer() { ::close(m_socket); }

    void send(const std::string& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed socket into an error instead of a SIGPIPE that
        // would end the test process.
        EXPECT_EQ(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Wraps raw token bytes in data frames with appendDataFrames.
    void sendData(const std::string& tokens)
    {
        std::string frames;
        appendDataFrames(frames, tokens);
        send(frames);
    }

private:
    int m_socket = -1;
};

// Sent ahead of a RawPeer's frames, because connect() answers Handshake to a first frame that
// differs.
const std::string HelloFrame = "H\x0E\x00\x00\x00morvane-link 1"s;

} // namespace

class LinkLibrary : public LinkPairTest
{
};

TEST_F(LinkLibrary, ExpressionsAndPacketsCrossTheLink)
{
    connectPair();
    host->putFunction("CallPacket", 2);
    host->putInteger(7);
    host->putFunction("List", 4);
    host->putDouble(-0.5);
    host->putString("caf\xE9 \"x\"");
    host->putFunction("Abort", 0);
    host->putSymbol("$Failed");
    host->endPacket();
    ASSERT_TRUE(host->flush());

    // nextPacket takes the CallPacket head off, so the first read gives the first argument, 7.
    EXPECT_EQ(program->nextPacket(), PacketCode::Call);
    EXPECT_EQ(program->getInteger(), 7);
    std::int32_t count = 0;
    ASSERT_TRUE(program->checkFunction("List", &count));
    EXPECT_EQ(count, 4);
    EXPECT_EQ(program->getDouble(), -0.5);
    // A byte above 127 and embedded quotes come back unchanged.
    EXPECT_EQ(program->getString(), "caf\xE9 \"x\"");
    std::string head;
    ASSERT_TRUE(program->getFunction(head, count));
    EXPECT_EQ(head, "Abort");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(program->getSymbol(), "$Failed");
    // The packet has been read to its end, so newPacket finds nothing to skip and succeeds.
    EXPECT_EQ(program->nextKind(), TokenKind::EndOfPacket);
    EXPECT_TRUE(program->newPacket());

    // Answers carry no packet head; an empty one is still a packet.
    program->putInteger(12);
    program->endPacket();
    program->endPacket();
    ASSERT_TRUE(program->flush());
    EXPECT_EQ(host->nextPacket(), PacketCode::Return);
    EXPECT_EQ(host->getInteger(), 12);
    EXPECT_EQ(host->nextPacket(), PacketCode::Return);
    EXPECT_EQ(host->nextKind(), TokenKind::EndOfPacket);
    EXPECT_TRUE(host->newPacket());
    EXPECT_EQ(host->error(), LinkError::Ok);
}

TEST_F(LinkLibrary, PacketHeadsGiveTheirCodes)
{
    connectPair();
    // "Unknown" is not in the packet table. Each nextPacket skips the unread symbol of the Suspend
    // and Evaluate packets before it reads the next head.
    for (const char* head : {"ResumePacket", "SuspendPacket", "EvaluatePacket", "Unknown"}) {
        host->putFunction(head, 1);
        host->putSymbol("x");
        host->endPacket();
    }
    ASSERT_TRUE(host->flush());
    EXPECT_EQ(program->nextPacket(), PacketCode::Resume);
    EXPECT_EQ(program->getSymbol(), "x");
    EXPECT_EQ(program->nextPacket(), PacketCode::Suspend);
    EXPECT_EQ(program->nextPacket(), PacketCode::Evaluate);
    // A head that is no packet head stays in the packet, which is an answer.
    EXPECT_EQ(program->nextPacket(), PacketCode::Return);
    std::string head;
    std::int32_t count = 0;
    EXPECT_TRUE(program->getFunction(head, count));
    EXPECT_EQ(head, "Unknown");
}

// Skipping a packet that has been read to its end skips nothing: the next
// packet is still there, however often the skip is asked for.
TEST_F(LinkLibrary, APacketIsNeverSkippedTwice)
{
    connectPair();
    for (int index : {1, 2, 3}) {
        host->putFunction("CallPacket", 2);
        host->putInteger(index);
        host->putFunction("List", 1);
        host->putString("argument");
        host->endPacket();
    }
    ASSERT_TRUE(host->flush());

    ASSERT_EQ(program->nextPacket(), PacketCode::Call);
    EXPECT_EQ(program->getInteger(), 1);
    // The first newPacket skips List["argument"]; the second finds packet 1 ended and skips
    // nothing. Had packet 2 been skipped, the next nextPacket would read index 3.
    EXPECT_TRUE(program->newPacket());
    EXPECT_TRUE(program->newPacket());
    ASSERT_EQ(program->nextPacket(), PacketCode::Call);
    EXPECT_EQ(program->getInteger(), 2);
    // Left half read, the packet is skipped by the next nextPacket.
    ASSERT_EQ(program->nextPacket(), PacketCode::Call);
    EXPECT_EQ(program->getInteger(), 3);
}

TEST_F(LinkLibrary, ReadsOfTheWrongKindFailWithoutConsumingAndCanBeCleared)
{
    connectPair();
    host->putFunction("CallPacket", 3);
    host->putString("x");
    // 2 to the 40th does not fit in 32 bits, so getInteger gives Overflow while getInteger64 reads
    // it.
    host->putInteger(std::int64_t{1} << 40);
    host->putDouble(2.5);
    host->endPacket();
    ASSERT_TRUE(host->flush());
    ASSERT_EQ(program->nextPacket(), PacketCode::Call);

    // The failed read consumes nothing: after clearError the same token still reads as the string
    // "x".
    EXPECT_FALSE(program->getInteger());
    EXPECT_EQ(program->error(), LinkError::WrongKind);
    EXPECT_FALSE(program->getString()) << "a link in error refuses every read";
    EXPECT_TRUE(program->clearError());
    EXPECT_EQ(program->getString(), "x");

    EXPECT_FALSE(program->getInteger());
    EXPECT_EQ(program->error(), LinkError::Overflow);
    EXPECT_TRUE(program->clearError());
    EXPECT_EQ(program->getInteger64(), std::int64_t{1} << 40);

    EXPECT_FALSE(program->checkFunction("List"));
    EXPECT_EQ(program->error(), LinkError::WrongKind);
    program->clearError();
    EXPECT_EQ(program->getDouble(), 2.5);
    EXPECT_FALSE(program->getDouble());
    EXPECT_EQ(program->error(), LinkError::EndOfPacket);
    // After EndOfPacket even newPacket fails until the error is cleared; then it succeeds with
    // nothing left to skip.
    EXPECT_FALSE(program->newPacket());
    EXPECT_TRUE(program->clearError());
    EXPECT_TRUE(program->newPacket());
}

TEST_F(LinkLibrary, RealListsHoldRealsOnlyAndTheirLengthIsBounded)
{
    connectPair();
    host->putFunction("List", 3);
    host->putDouble(1.0);
    host->putDouble(2.0);
    host->putDouble(3.5);
    host->putFunction("List", 2);
    host->putDouble(1.0);
    host->putInteger(2);
    host->endPacket();
    // A list that announces more reals than a reader takes; none follow.
    host->putFunction("List", static_cast<std::int32_t>(MaxRealListLength) + 1);
    host->endPacket();
    host->putInteger(99);
    host->endPacket();
    ASSERT_TRUE(host->flush());

    ASSERT_EQ(program->nextPacket(), PacketCode::Return);
    EXPECT_EQ(program->getRealList(), (std::vector<double>{1.0, 2.0, 3.5}));
    // The integer 2 in the second list makes it fail as WrongKind.
    EXPECT_FALSE(program->getRealList());
    EXPECT_EQ(program->error(), LinkError::WrongKind);
    EXPECT_TRUE(program->clearError());

    ASSERT_EQ(program->nextPacket(), PacketCode::Return);
    // TooLong comes from the announced count alone. None of the reals were sent, so a read that
    // waited for them would end in WaitAbandoned under boundedWait. After clearError, nextPacket
    // skips the rest of that packet and reaches 99.
    EXPECT_FALSE(program->getRealList());
    EXPECT_EQ(program->error(), LinkError::TooLong);
    EXPECT_TRUE(program->clearError());
    ASSERT_EQ(program->nextPacket(), PacketCode::Return);
    EXPECT_EQ(program->getInteger(), 99);
}

// Lengths announced by a hostile peer are refused before they are awaited
// or held; a broken frame kills the link for good.
TEST_F(LinkLibrary, HostileLengthsAreRefusedBeforeAnythingIsHeld)
{
    const auto readString = [](Link& link) { return link.getString().has_value(); };
    const auto readSymbol = [](Link& link) { return link.getSymbol().has_value(); };
    const auto readFunction = [](Link& link) {
        std::string head;
        std::int32_t count = 0;
        return link.getFunction(head, count);
    };
    const auto readKind = [](Link& link) { return link.nextKind().has_value(); };
    const struct
    {
        const char* what;
        std::string frames;
        std::function<bool(Link&)> read;
        LinkError error;
    } cases[] = {
        {"string of 4 GiB", "D\x05\x00\x00\x00T\xFF\xFF\xFF\xFF"s, readString, LinkError::TooLong},
        {"symbol of 1 MiB", "D\x05\x00\x00\x00S\x00\x00\x10\x00"s, readSymbol, LinkError::TooLong},
        {"function of 4 G arguments",
         "D\x0E\x00\x00\x00"
         "F\xFF\xFF\xFF\xFF"
         "S\x04\x00\x00\x00"
         "List"s,
         readFunction, LinkError::TooLong},
        {"frame of 2 GiB", "D\xFF\xFF\xFF\x7F"s, readKind, LinkError::Protocol},
        {"unknown token", "D\x01\x00\x00\x00Q"s, readKind, LinkError::Protocol},
    };
    int caseNumber = 0;
    // No frame carries the bytes its lengths announce, so a link that waited for them would report
    // WaitAbandoned; the expected errors show each length refused first.
    for (const auto& c : cases) {
        const std::string name = "hostile" + std::to_string(++caseNumber);
        // Each case gets its own name and link, so a link killed by one case does not carry into
        // the next.
        std::unique_ptr<Link> link = openLink({"-linkname", name, "-linkmode", "listen"});
        RawPeer peer(socketPath(name));
        peer.send(HelloFrame + c.frames);
        ASSERT_TRUE(link->connect()) << c.what;
        EXPECT_FALSE(c.read(*link)) << c.what;
        EXPECT_EQ(link->error(), c.error) << c.what;
        // TooLong can be cleared, but Protocol cannot, so a broken frame leaves the link dead.
        EXPECT_EQ(link->clearError(), isRecoverable(c.error)) << c.what;
    }
}

TEST_F(LinkLibrary, APeerWithoutTheHandshakeIsRefused)
{
    host = openLink({"-linkname", "stranger", "-linkmode", "listen"});
    RawPeer peer(socketPath("stranger"));
    // A hello-kind first frame with other text is refused, and so is a data frame sent before any
    // hello.
    peer.send("H\x05\x00\x00\x00other"s);
    EXPECT_FALSE(host->connect());
    EXPECT_EQ(host->error(), LinkError::Handshake);

    std::unique_ptr<Link> second = openLink({"-linkname", "early", "-linkmode", "listen"});
    RawPeer early(socketPath("early"));
    early.sendData("I\x01\x00\x00\x00\x00\x00\x00\x00"s);
    EXPECT_FALSE(second->connect());
    EXPECT_EQ(second->error(), LinkError::Handshake);
}

// A message waits behind the data sent before it until the reader gets to
// it or asks for pending messages; the packet before it is read first.
TEST_F(LinkLibrary, MessagesReachTheHandlerOutOfBand)
{
    connectPair();
    std::vector<std::int32_t> received;
    program->setMessageHandler([&](std::int32_t code) { received.push_back(code); });

    host->putFunction("CallPacket", 2);
    host->putInteger(4);
    host->putFunction("List", 0);
    host->endPacket();
    host->putMessage(static_cast<std::int32_t>(LinkMessage::Abort));
    host->putMessage(42);
    ASSERT_TRUE(host->flush());

    ASSERT_EQ(program->nextPacket(), PacketCode::Call);
    EXPECT_EQ(program->getInteger(), 4);
    EXPECT_TRUE(program->checkFunction("List"));
    EXPECT_TRUE(program->newPacket());
    // Reading the packet to its end and calling newPacket leave both messages queued behind it.
    // deliverPendingMessages hands them over in order: Abort as 3, then 42 unchanged, although 42
    // is no LinkMessage.
    EXPECT_TRUE(received.empty());
    program->deliverPendingMessages();
    EXPECT_EQ(received, (std::vector<std::int32_t>{3, 42}));
}

// The yield function hears of a message that arrives during a wait and can
// end the wait; the link stays usable.
TEST_F(LinkLibrary, AMessageDuringAWaitCanEndTheWait)
{
    connectPair();
    bool terminated = false;
    program->setMessageHandler([&](std::int32_t code) {
        terminated = code == static_cast<std::int32_t>(LinkMessage::Terminate);
    });
    // This yield function replaces boundedWait. nextPacket finds no data and waits; the Terminate
    // frame read during the wait reaches the handler, the next yield call returns true, and
    // nextPacket gives Illegal with WaitAbandoned, which can be cleared.
    program->setYieldFunction([&] { return terminated; });
    host->putMessage(static_cast<std::int32_t>(LinkMessage::Terminate));
    ASSERT_TRUE(host->flush());

    EXPECT_EQ(program->nextPacket(), PacketCode::Illegal);
    EXPECT_TRUE(terminated);
    EXPECT_EQ(program->error(), LinkError::WaitAbandoned);
    EXPECT_TRUE(program->clearError());
}

TEST_F(LinkLibrary, WhatWasSentBeforeTheOtherEndClosedCanStillBeRead)
{
    connectPair();
    host->putInteger(5);
    host->endPacket();
    host->flush();
    host->close();

    EXPECT_EQ(program->nextPacket(), PacketCode::Return);
    EXPECT_EQ(program->getInteger(), 5);
    // Once the buffered packet is used up, the closed socket gives Dead, which cannot be cleared.
    // Writing then fails as well, because the link stays in error.
    EXPECT_EQ(program->nextPacket(), PacketCode::Illegal);
    EXPECT_EQ(program->error(), LinkError::Dead);
    EXPECT_FALSE(program->clearError());
    EXPECT_FALSE(program->putInteger(1));
}

TEST_F(LinkLibrary, AnExpressionIsCopiedWholeFromTheLinkItself)
{
    connectPair();
    host->putFunction("ResumePacket", 1);
    host->putFunction("LinkObject", 3);
    host->putString("name");
    host->putFunction("List", 2);
    host->putInteger(1);
    host->putDouble(2.0);
    host->putSymbol("x");
    host->endPacket();
    ASSERT_TRUE(host->flush());

    ASSERT_EQ(program->nextPacket(), PacketCode::Resume);
    program->putFunction("Wrap", 2);
    // The link reads from itself: after its Resume head was taken off, LinkObject[...] is read
    // whole and written as the first argument of Wrap.
    ASSERT_TRUE(program->transferExpression(*program));
    program->putSymbol("after");
    program->endPacket();
    ASSERT_TRUE(program->flush());
    EXPECT_EQ(program->nextKind(), TokenKind::EndOfPacket) << "the whole expression was read";

    // Wrap is no packet head, so the answer arrives as Return.
    ASSERT_EQ(host->nextPacket(), PacketCode::Return);
    std::string head;
    std::int32_t count = 0;
    ASSERT_TRUE(host->checkFunction("Wrap", &count));
    EXPECT_EQ(count, 2);
    ASSERT_TRUE(host->checkFunction("LinkObject", &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(host->getString(), "name");
    ASSERT_TRUE(host->checkFunction("List", &count));
    EXPECT_EQ(host->getInteger(), 1);
    EXPECT_EQ(host->getDouble(), 2.0);
    EXPECT_EQ(host->getSymbol(), "x");
    EXPECT_EQ(host->getSymbol(), "after");
}

TEST_F(LinkLibrary, OpeningFailsWithTheReason)
{
    const struct
    {
        std::vector<std::string> words;
        LinkError error;
    } cases[] = {
        {{}, LinkError::BadArguments},
        {{"-linkname"}, LinkError::BadArguments},
        {{"-linkname", "a", "-linkmode", "launch"}, LinkError::BadArguments},
        {{"-linkname", "a", "-linkprotocol", "tcp"}, LinkError::BadArguments},
        {{"-linkname", "../a", "-linkmode", "listen"}, LinkError::BadName},
        {{"-linkname", ".hidden", "-linkmode", "listen"}, LinkError::BadName},
        {{"-linkname", std::string(MaxLinkNameLength + 1, 'n')}, LinkError::BadName},
        {{"-linkname", "nobody", "-linkmode", "connect"}, LinkError::NoListener},
    };
    // Traced: no words leave mode Connect without a name; "-linkname" lacks its value; "launch"
    // and "-linkprotocol" are unknown; '/' and a leading '.' fail the name. The 65-character name
    // fails the name check in the default Connect mode. "nobody" fails only when opening, because
    // a connecting link connects there and nothing listens under that name.
    for (const auto& c : cases) {
        LinkError error = LinkError::Ok;
        EXPECT_FALSE(Link::open(*m_environment, c.words, error));
        EXPECT_EQ(error, c.error) << (c.words.empty() ? "" : c.words.back());
    }

    // Option names and the mode match in any case; a second listener under the live name "taken"
    // gets NameInUse.
    const std::unique_ptr<Link> first = openLink({"-LinkName", "taken", "-LinkMode", "Listen"});
    LinkError error = LinkError::Ok;
    EXPECT_FALSE(Link::open(*m_environment,
                            std::vector<std::string>{"-linkname", "taken", "-linkmode", "listen"},
                            error));
    EXPECT_EQ(error, LinkError::NameInUse);
}

TEST_F(LinkLibrary, ListeningNamesItselfAndClearsUpItsSocket)
{
    // Listening without a name gives each link a distinct name; "-program x" is skipped by the
    // argument parser.
    const std::unique_ptr<Link> first = openLink({"-linkmode", "listen"});
    const std::unique_ptr<Link> second = openLink({"-linkmode", "listen", "-program", "x"});
    EXPECT_FALSE(first->name().empty());
    EXPECT_NE(first->name(), second->name());
    EXPECT_TRUE(fs::exists(socketPath(first->name())));
    // close() removes the socket file of a link that is still listening.
    first->close();
    EXPECT_FALSE(fs::exists(socketPath(first->name())));

    connectPair();
    EXPECT_FALSE(fs::exists(socketPath("pair"))) << "the name is released once connected";

    // A socket file left behind by a program that ended is taken over.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketPath("stale").copy(address.sun_path, sizeof(address.sun_path) - 1);
    // Binding creates the socket file and closing leaves it with no listener, so opening under
    // that name must take the file over rather than report NameInUse.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(stale);
    EXPECT_TRUE(openLink({"-linkname", "stale", "-linkmode", "listen"}));
}

TEST(LinkEnvironment, TheLinkDirectoryMustBePrivate)
{
    morvane::framework::test_support::TemporaryDirectory directory;
    const std::string created = directory.file("new");
    ASSERT_TRUE(Environment::initialize(created));
    struct stat status = {};
    ASSERT_EQ(::stat(created.c_str(), &status), 0);
    // A directory that initialize creates gets exactly mode 0700.
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    const std::string open = directory.file("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
    // chmod is needed because mkdir's mode is reduced by the umask; the directory must be exactly
    // 0755 for this refusal.
    ASSERT_EQ(::chmod(open.c_str(), 0755), 0);
    EXPECT_FALSE(Environment::initialize(open));

    const std::string link = directory.file("link");
    fs::create_directory_symlink(created, link);
    // A symbolic link to a private directory, and a path whose parent is missing, are refused as
    // well.
    EXPECT_FALSE(Environment::initialize(link));

    EXPECT_FALSE(Environment::initialize(directory.file("missing/deeper")));
}

TEST(LinkArguments, CommandLineWordsAreCutToTheSlotsAndTheBuffer)
{
    std::vector<std::string> many(40, "w");
    std::vector<const char*> arguments;
    for (const std::string& word : many)
        arguments.push_back(word.c_str());
    // Forty one-letter words would need only 80 of the 512 bytes, so the limit of 32 words alone
    // cuts the list.
    EXPECT_EQ(commandLineWords(arguments).size(), MaxCommandLineWords);

    // Each word takes its length plus a terminating byte of the 512.
    const std::string fills(511, 'a');
    const std::string half(255, 'b');
    const struct
    {
        std::vector<const char*> words;
        std::size_t kept;
    } cases[] = {
        {{fills.c_str()}, 1},
        {{fills.c_str(), "x"}, 1},
        {{half.c_str(), half.c_str(), "x"}, 2},
        {{"-linkname", "n", "-linkmode", "connect"}, 4},
    };
    // 511 bytes plus the zero byte fill the 512 exactly, leaving nothing for "x"; two 255-byte
    // words also make 512. Ordinary link words are kept in their order.
    for (const auto& c : cases)
        EXPECT_EQ(commandLineWords(c.words).size(), c.kept);
    EXPECT_EQ(commandLineWords(cases[3].words),
              (std::vector<std::string>{"-linkname", "n", "-linkmode", "connect"}));
}
