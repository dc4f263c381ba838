// The bridge's service of a link, driven in one test: the host's end writes
// packets into the socket beforehand, the service answers them until a
// packet that is no call ends it, and the host's end then reads the answers.
#pragma once

#include "host/expression.h"
#include "host/link_expressions.h"
#include "mathlink/tests/link_pair.h"
#include "model/bridge_flags.h"
#include "model/external_function_table.h"
#include "model/link_service.h"

#include <string>
#include <vector>

namespace morvane::tolvane::test_support {

class BridgeLinkFixture : public mathlink::test_support::LinkPairTest
{
protected:
    void SetUp() override
    {
        LinkPairTest::SetUp();
        connectPair();
        program->setMessageHandler([this](std::int32_t code) { flags.handleLinkMessage(code); });
        program->setYieldFunction(
            [this, bounded = mathlink::test_support::boundedWait()]() mutable {
                return flags.done || bounded();
            });
    }

    // Puts the expression the text stands for as a packet of its own.
    void send(const std::string& text)
    {
        std::string error;
        const std::optional<mathlink::host::Expression> expression =
            mathlink::host::parseExpression(text, error);
        ASSERT_TRUE(expression) << text << ": " << error;
        ASSERT_TRUE(mathlink::host::putExpression(*host, *expression));
        ASSERT_TRUE(host->endPacket());
    }

    // Sends what was put, with a packet that is no call after it, so that
    // the service stops there.
    void sendAndServe(LinkService& service)
    {
        send("Stop[]");
        ASSERT_TRUE(host->flush());
        EXPECT_EQ(service.answerCallPackets(), mathlink::PacketCode::Return);
        ASSERT_TRUE(program->flush());
    }

    // The next packet from the bridge: its expressions in the host's text
    // form, separated by blanks; "" for an empty packet; the head first for
    // a packet with a packet head.
    std::string answer()
    {
        const mathlink::PacketCode code = host->nextPacket();
        if (code == mathlink::PacketCode::Illegal)
            return "<no packet>";
        std::string text;
        if (code != mathlink::PacketCode::Return)
            text = std::string(mathlink::packetHead(code)) + ":";
        while (host->nextKind() != mathlink::TokenKind::EndOfPacket) {
            const std::optional<mathlink::host::Expression> e =
                mathlink::host::readExpression(*host);
            if (!e)
                return text + "<unreadable>";
            text += (text.empty() || text.back() == ':' ? "" : " ") + mathlink::host::inputForm(*e);
        }
        host->newPacket();
        return text;
    }

    // Whether the bridge has sent anything more.
    bool nothingMoreSent()
    {
        host->setYieldFunction([] { return true; });
        const bool nothing = host->nextPacket() == mathlink::PacketCode::Illegal;
        host->clearError();
        return nothing;
    }

    BridgeFlags flags;
};

} // namespace morvane::tolvane::test_support
