/*
 * Tests LinkService over an in-process link pair from BridgeLinkFixture. The host end queues
 * packets before serving starts, a service answers them, and FakeFunctions records each call and
 * its typed arguments. Each test builds its service through service(), which shares the fixture's
 * flags and FakeFunctions. Messages such as Abort or Terminate are sent from the host end, either
 * in the queue or from whileRunning during a call. Answers are read back afterwards as text.
 */
#include "bridge_link_fixture.h"
#include "model/icon_title.h"

using namespace morvane;
using namespace morvane::tolvane;
using morvane::tolvane::test_support::BridgeLinkFixture;

namespace {

// Stands in for the score functions: records each call and answers by the
// row's kind with a value that names the row.
struct FakeFunctions
{
    // calls and arguments grow in step, one entry per function actually run.
    std::vector<std::size_t> calls;
    std::vector<std::vector<ArgumentValue>> arguments;
    // Runs while the function runs, as a modal window would.
    std::function<void(std::size_t index)> whileRunning;

    Answer operator()(std::size_t index, const std::vector<ArgumentValue>& values)
    {
        calls.push_back(index);
        arguments.push_back(values);
        if (whileRunning)
            whileRunning(index);
        // Integer rows answer index * 10 (row 10 gives 100), Real rows answer index + 0.5 (row 3
        // gives 3.5), and None rows give an empty Answer.
        switch (externalFunctionTable()[index].answer) {
        case AnswerKind::Integer:
            return static_cast<std::int32_t>(index * 10);
        case AnswerKind::Real:
            return static_cast<double>(index) + 0.5;
        case AnswerKind::None:
            break;
        }
        return {};
    }
};

} // namespace

class TolvaneLinkService : public BridgeLinkFixture
{
protected:
    // Each call builds a new service over the same program link and flags. The lambda captures
    // this, so the fixture must outlive the service.
    LinkService service()
    {
        return LinkService(*program, flags, [this](std::size_t index, const auto& values) {
            return m_functions(index, values);
        });
    }

    FakeFunctions m_functions;
};

TEST_F(TolvaneLinkService, InstallingDefinesEveryRowInOrderThenEnd)
{
    // Every one of the 29 rows is sent as DefineExternal with three arguments: pattern, argument
    // list and row index. End follows the last row.
    ASSERT_TRUE(service().installExternalFunctions());
    const auto table = externalFunctionTable();
    ASSERT_EQ(table.size(), 29u);
    for (std::size_t index = 0; index < table.size(); ++index) {
        std::int32_t count = 0;
        ASSERT_TRUE(host->checkFunction("DefineExternal", &count)) << index;
        EXPECT_EQ(count, 3);
        EXPECT_EQ(host->getString(), table[index].pattern);
        EXPECT_EQ(host->getString(), table[index].argumentList);
        EXPECT_EQ(host->getInteger(), static_cast<std::int32_t>(index));
        EXPECT_TRUE(table[index].pattern.starts_with(std::string(table[index].name) + "["));
    }
    EXPECT_EQ(host->getSymbol(), "End");
}

TEST_F(TolvaneLinkService, EachCallIsAnsweredByItsRowWithArgumentsOfItsTypes)
{
    // Expected answers: row 0 gives 0, row 3 gives 3.5, row 4 gives nothing, row 19 gives 190 and
    // row 27 gives 270. a[1] is not checked.
    send("CallPacket[0, {\"score.osc\"}]");
    send("CallPacket[3, {7}]");
    send("CallPacket[4, {7, 19.5}]");
    send("CallPacket[19, {7, 2, 1., 0., 1., 8., 60., 0., 0.5}]");
    send("CallPacket[27, {7, {1., 0., 1., 8., 60., 0., 0.}}]");
    auto s = service();
    sendAndServe(s);

    EXPECT_EQ(answer(), "0");
    EXPECT_EQ(answer(), "3.5");
    EXPECT_EQ(answer(), "") << "a row without an answer sends an empty packet";
    EXPECT_EQ(answer(), "190");
    EXPECT_EQ(answer(), "270");
    EXPECT_TRUE(nothingMoreSent());

    ASSERT_EQ(m_functions.calls, (std::vector<std::size_t>{0, 3, 4, 19, 27}));
    const auto& a = m_functions.arguments;
    EXPECT_EQ(a[0], (std::vector<ArgumentValue>{std::string("score.osc")}));
    EXPECT_EQ(a[2], (std::vector<ArgumentValue>{7, 19.5}));
    EXPECT_EQ(a[3], (std::vector<ArgumentValue>{7, 2, 1.0, 0.0, 1.0, 8.0, 60.0, 0.0, 0.5}));
    // Integers stay integers and reals stay doubles. The nested list reaches the function as one
    // vector<double>.
    EXPECT_EQ(a[4], (std::vector<ArgumentValue>{7, std::vector<double>{1, 0, 1, 8, 60, 0, 0}}));
}

// A call that cannot be read is answered $Failed without calling anything;
// the rest of its packet is skipped and the next call is answered.
TEST_F(TolvaneLinkService, CallsThatCannotBeReadAreAnsweredFailed)
{
    // Failures in order: an index past the table, a negative index, a string index, an index
    // beyond 32 bits, one argument short and one too many. Then come no arguments, a bare value, a
    // Sequence, a missing list, an integer for a real, and a real for an integer. Last come an
    // integer beyond 32 bits, a symbol for a string, a mixed list, and a real where a list
    // belongs.
    const char* malformed[] = {
        "CallPacket[29, {7}]",
        "CallPacket[-1, {7}]",
        "CallPacket[\"10\", {7}]",
        "CallPacket[4294967306, {7}]",
        "CallPacket[19, {7, 2, 1., 0., 1., 8., 60., 0.}]",
        "CallPacket[10, {7, 8}]",
        "CallPacket[10, {}]",
        "CallPacket[10, 7]",
        "CallPacket[10, Sequence[7]]",
        "CallPacket[10]",
        "CallPacket[4, {7, 19}]",
        "CallPacket[10, {7.}]",
        "CallPacket[10, {4294967296}]",
        "CallPacket[0, {Filename}]",
        "CallPacket[27, {7, {1., 2}}]",
        "CallPacket[27, {7, 1.}]",
    };
    // Each bad call is followed by a good one (row 10, answer 100), to show that the service
    // recovers.
    for (const char* call : malformed) {
        send(call);
        send("CallPacket[10, {7}]");
    }
    auto s = service();
    sendAndServe(s);
    for (const char* call : malformed) {
        EXPECT_EQ(answer(), "$Failed") << call;
        EXPECT_EQ(answer(), "100") << "after " << call;
    }
    EXPECT_EQ(m_functions.calls, std::vector<std::size_t>(std::size(malformed), 10));
}

TEST_F(TolvaneLinkService, AnAbortOrInterruptWhileAFunctionRunsTurnsItsAnswerIntoAbort)
{
    // From the host end, row 5 gets an Interrupt while running, row 8 gets no message, and every
    // other row gets an Abort.
    m_functions.whileRunning = [this](std::size_t index) {
        const auto message =
            index == 5 ? mathlink::LinkMessage::Interrupt : mathlink::LinkMessage::Abort;
        if (index != 8) {
            host->putMessage(static_cast<std::int32_t>(message));
            host->flush();
        }
    };
    send("CallPacket[10, {7}]");
    send("CallPacket[3, {7}]");
    send("CallPacket[5, {7}]");
    send("CallPacket[4, {7, 2.}]");
    send("CallPacket[8, {7}]");
    auto s = service();
    sendAndServe(s);

    EXPECT_EQ(answer(), "Abort[]");
    EXPECT_EQ(answer(), "Abort[]");
    EXPECT_EQ(answer(), "Abort[]") << "an interrupt aborts too";
    EXPECT_EQ(answer(), "") << "a row without an answer sends nothing, aborted or not";
    EXPECT_EQ(answer(), "80") << "the abort belonged to the call before";
    EXPECT_EQ(m_functions.calls, (std::vector<std::size_t>{10, 3, 5, 4, 8}))
        << "an aborted function has done its work";
    // The abort flag is cleared once the loop stops, so it cannot leak into later calls.
    EXPECT_FALSE(flags.abort);
}

// An abort that arrives right behind its call, in the same write, is heard
// by that call; one that arrives before a call belongs to no call.
TEST_F(TolvaneLinkService, AnAbortSentWithTheCallAbortsThatCall)
{
    // This Abort is queued before the call, so row 10 still answers 100. The same service then
    // serves a second batch.
    host->putMessage(static_cast<std::int32_t>(mathlink::LinkMessage::Abort));
    send("CallPacket[10, {7}]");
    auto s = service();
    sendAndServe(s);
    EXPECT_EQ(answer(), "100");

    send("CallPacket[8, {7}]");
    host->putMessage(static_cast<std::int32_t>(mathlink::LinkMessage::Abort));
    sendAndServe(s);
    EXPECT_EQ(answer(), "Abort[]");
}

// Closing the icon window while a function runs (a score window open):
// the call is answered Abort[] and the service ends.
TEST_F(TolvaneLinkService, ClosingTheIconWindowDuringACallAnswersAbortAndEndsTheService)
{
    // The first call, row 1, closes the icon window; row 10 is never run. No Stop is sent, so the
    // return value is not checked.
    m_functions.whileRunning = [this](std::size_t) { flags.iconWindowClosed(); };
    send("CallPacket[1, {7}]");
    send("CallPacket[10, {7}]");
    ASSERT_TRUE(host->flush());
    auto s = service();
    s.answerCallPackets();
    program->flush();
    EXPECT_EQ(answer(), "Abort[]");
    EXPECT_TRUE(nothingMoreSent());
    EXPECT_EQ(m_functions.calls, (std::vector<std::size_t>{1}));
    EXPECT_TRUE(flags.done);
}

TEST_F(TolvaneLinkService, TerminateWhileWaitingEndsTheService)
{
    // The Terminate arrives before any call: the loop returns Illegal and sets done.
    host->putMessage(static_cast<std::int32_t>(mathlink::LinkMessage::Terminate));
    ASSERT_TRUE(host->flush());
    EXPECT_EQ(service().answerCallPackets(), mathlink::PacketCode::Illegal);
    EXPECT_TRUE(flags.done);
    EXPECT_FALSE(flags.abort) << "cleared when the answer loop stops";
    EXPECT_TRUE(m_functions.calls.empty());
}

// Terminate during a call: the call is answered Abort[], nothing after it.
TEST_F(TolvaneLinkService, TerminateDuringACallAnswersAbortAndEndsTheService)
{
    // The Terminate is queued between the two calls. Row 10 answers Abort[], and row 8 is never
    // called or answered.
    send("CallPacket[10, {7}]");
    host->putMessage(static_cast<std::int32_t>(mathlink::LinkMessage::Terminate));
    send("CallPacket[8, {7}]");
    ASSERT_TRUE(host->flush());
    service().answerCallPackets();
    program->flush();
    EXPECT_EQ(answer(), "Abort[]");
    EXPECT_TRUE(nothingMoreSent());
    EXPECT_EQ(m_functions.calls, (std::vector<std::size_t>{10}));
}

// After a resume packet the bridge says it is no front end, skips what the
// host sends up to a suspend packet, and answers calls again.
TEST_F(TolvaneLinkService, AResumePacketIsRefusedAndCallsGoOnAfterTheSuspendPacket)
{
    send("CallPacket[10, {7}]");
    send("ResumePacket[LinkObject[\"parent\", 3, 4]]");
    send("TextPacket[\"skipped\"]");
    send("CallPacket[8, {7}]");
    send("SuspendPacket[]");
    send("CallPacket[3, {7}]");
    send("Stop[]");
    ASSERT_TRUE(host->flush());
    auto s = service();
    // The first loop answers row 10 and then returns at the resume packet. refuseFrontEnd sends
    // the EvaluatePacket and skips up to the SuspendPacket, and row 8 inside that span is never
    // called. The second loop answers row 3 and returns at Stop.
    EXPECT_EQ(s.answerCallPackets(), mathlink::PacketCode::Resume);
    EXPECT_TRUE(s.refuseFrontEnd());
    EXPECT_EQ(s.answerCallPackets(), mathlink::PacketCode::Return);
    program->flush();

    EXPECT_EQ(answer(), "100");
    EXPECT_EQ(answer(), "EvaluatePacket:Module[{Set[me, $ParentLink]}, "
                        "CompoundExpression[Set[$ParentLink, LinkObject[\"parent\", 3, 4]], "
                        "Message[MessageName[$ParentLink, \"notfe\"], me], me]]");
    EXPECT_EQ(answer(), "3.5");
    EXPECT_EQ(m_functions.calls, (std::vector<std::size_t>{10, 3}));
}

TEST_F(TolvaneLinkService, ServingInstallsAndEndsAtAPacketThatIsNoCall)
{
    send("CallPacket[10, {7}]");
    send("EvaluatePacket[1]");
    send("CallPacket[8, {7}]");
    ASSERT_TRUE(host->flush());
    // serve first installs all rows and End, then answers calls. The EvaluatePacket ends it, so
    // row 8 is neither run nor answered.
    service().serve();
    program->flush();
    for (std::size_t i = 0; i < externalFunctionTable().size(); ++i)
        ASSERT_TRUE(mathlink::host::readExpression(*host));
    EXPECT_EQ(host->getSymbol(), "End");
    EXPECT_EQ(answer(), "100");
    EXPECT_TRUE(nothingMoreSent());
}

TEST(TolvaneIconTitle, NamesTheProgramAndItsLink)
{
    const struct
    {
        const char* path;
        const char* title;
    } programs[] = {
        {"/usr/local/bin/Tolvane", "Tolvane"},
        {"/opt/my.tools/Tol.vane.bin", "Tol"},
        {"Tolvane", "Tolvane"},
        {"/bin/.hidden", ""},
    };
    // The title is the file name up to its first dot: "Tol.vane.bin" gives "Tol", and
    // "/bin/.hidden" gives "".
    for (const auto& p : programs)
        EXPECT_EQ(programTitle(p.path), p.title) << p.path;

    EXPECT_EQ(titleWithLinkName("Tolvane", "link-1"), "Tolvane(link-1)");
    const std::string longName(100, 'n');
    const std::string cut = titleWithLinkName("Tolvane", longName);
    // The result is capped at 63 characters: "Tolvane(" (8), 54 characters of the link name, then
    // ")".
    EXPECT_EQ(cut.size(), 63u);
    EXPECT_EQ(cut.substr(0, 8), "Tolvane(");
    EXPECT_EQ(cut.back(), ')');
    const std::string longTitle(70, 't');
    // A title of 70 characters is cut to 61, leaving room only for "()", so the link name is
    // dropped entirely.
    EXPECT_EQ(titleWithLinkName(longTitle, "x"), std::string(61, 't') + "()");
}
