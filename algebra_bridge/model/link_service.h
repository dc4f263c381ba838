// The bridge's service of its link: it installs the external functions,
// answers each call packet with the answer of the row the call names, and
// refuses to act as a front end when the host hands it a resume packet.
#pragma once

#include "mathlink/link.h"
#include "model/bridge_flags.h"
#include "model/external_call.h"
#include "model/external_function_table.h"

#include <functional>
#include <span>
#include <string>

namespace morvane::tolvane {

// Runs the function of a row: ScoreHandleFunctions in the program.
using CallFunction =
    std::function<Answer(std::size_t index, const std::vector<ArgumentValue>& arguments)>;

class LinkService
{
public:
    LinkService(mathlink::Link& link, BridgeFlags& flags, CallFunction call);

    // Connects and sends DefineExternal[pattern, arguments, index] for each
    // row, then the symbol End. Stops at the first row the link refuses.
    bool installExternalFunctions();
    // Answers call packets while the done flag is clear and the link is
    // sound. The code of the last packet read; Illegal when that read or
    // the last dispatch failed.
    mathlink::PacketCode answerCallPackets();
    // Answers one call packet: the row's answer, nothing for a row without
    // one, Abort[] when the call was aborted, $Failed when the call cannot
    // be read.
    bool dispatchCall();
    // Sends the refusal to act as a front end and skips packets up to the
    // next suspend packet.
    bool refuseFrontEnd();
    // Installs, then answers calls, refusing after each resume packet.
    void serve();

private:
    bool defineExternalFunction(std::size_t index);
    bool answerRow(std::size_t index);
    bool readArgument(ArgumentType type, std::vector<ArgumentValue>& arguments);
    bool putRefusal();

    mathlink::Link& m_link;
    BridgeFlags& m_flags;
    CallFunction m_call;
};

// The whole life of the link: the environment, the link the words name
// (an error is shown to the user), the yield function and the message
// handler, the service, and the close. linkOpened gets the link's name.
// 1 when the service ended without the done flag, else 0.
int serveLink(std::span<const std::string> words, BridgeFlags& flags, CallFunction call,
              mathlink::Link::YieldFunction yield,
              const std::function<void(const std::string& linkName)>& linkOpened);

} // namespace morvane::tolvane
