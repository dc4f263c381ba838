// TlvDoModal with the real score window, played through the modal runner:
// what happens on the link while the window is open decides the answer.
#include "bridge_link_fixture.h"
#include "framework/quit_request.h"
#include "framework/tests/scoped_environment.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "model/score_handle_functions.h"

#include <QDialog>
#include <filesystem>

using namespace morvane;
using namespace morvane::tolvane;
using morvane::tolvane::test_support::BridgeLinkFixture;

// Call packets go from the link fixture to ScoreHandleFunctions, and each modal score window is
// replaced by a runner that acts on it and closes it.
class TolvaneScoreWindowCall : public BridgeLinkFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; a widgets application must exist before any QDialog is
        // shown.
        BridgeLinkFixture::SetUp();
        ASSERT_NE(framework::ensureApplication(), nullptr);
        m_previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(m_directory.path());
    }
    void TearDown() override { std::filesystem::current_path(m_previousDirectory); }

    LinkService service()
    {
        // Each call packet's index and arguments go to callScoreFunction, so packet numbers are
        // rows of the external function table.
        return LinkService(*program, flags, [this](std::size_t index, const auto& arguments) {
            return callScoreFunction(m_functions, index, arguments);
        });
    }

    // Shows each score window and lets `whileOpen` act before it is closed.
    framework::ScopedModalRunner closingRunner(std::function<void()> whileOpen)
    {
        // The runner stands in for running the window modally: it shows the window, lets the test
        // act, closes it and answers the dialog's result.
        return framework::ScopedModalRunner([whileOpen](QDialog& window) {
            window.show();
            whileOpen();
            window.close();
            return window.result();
        });
    }

    framework::test_support::ScopedEnvironment m_registry{"MORVANE_REGISTRY",
                                                          m_directory.file("registry")};
    std::filesystem::path m_previousDirectory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
    ScoreHandleFunctions m_functions;
};

TEST_F(TolvaneScoreWindowCall, AnAbortWhileTheWindowIsOpenAnswersAbortInsteadOfItsResult)
{
    int windowsShown = 0;
    const auto runner = closingRunner([&] {
        // Only the first window posts Abort, so the second DoModal call runs to its normal result.
        if (++windowsShown == 1) {
            host->putMessage(static_cast<std::int32_t>(mathlink::LinkMessage::Abort));
            host->flush();
        }
    });
    // Packet 0 creates a score and answers handle 1; both packets 1 call tlvDoModal on that
    // handle.
    send("CallPacket[0, {\"modal.osc\"}]");
    send("CallPacket[1, {1}]");
    send("CallPacket[1, {1}]");
    auto s = service();
    sendAndServe(s);

    EXPECT_EQ(answer(), "1");
    EXPECT_EQ(answer(), "Abort[]");
    EXPECT_EQ(answer(), "2") << "the close box's result, now that nothing aborted";
    EXPECT_EQ(windowsShown, 2);
    EXPECT_TRUE(m_ui.callsOf(framework::UiCallKind::MessageBox).empty());
}

TEST_F(TolvaneScoreWindowCall, ClosingTheIconWindowWhileTheScoreWindowIsOpenEndsTheService)
{
    // Closing the icon window while the score window is open marks the service done, so the
    // waiting packet 10 is never answered.
    const auto runner = closingRunner([this] { flags.iconWindowClosed(); });
    send("CallPacket[0, {\"modal.osc\"}]");
    send("CallPacket[1, {1}]");
    send("CallPacket[10, {1}]");
    // All three packets are flushed to the program before serving so they are all waiting when the
    // service reads.
    ASSERT_TRUE(host->flush());
    service().answerCallPackets();
    // The program side is flushed so the answers reach the host for answer() to read.
    program->flush();

    EXPECT_EQ(answer(), "1");
    EXPECT_EQ(answer(), "Abort[]");
    EXPECT_TRUE(nothingMoreSent());
    EXPECT_TRUE(flags.done);
}
