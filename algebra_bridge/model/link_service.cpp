/*
 * Drives one link to the host. It installs every row of the external function table, then reads
 * call packets, reads each call's arguments by the row's types, runs the function through the
 * CallFunction and writes its answer. A resume packet makes it refuse front-end duty, after which
 * it goes back to answering calls. BridgeFlags is shared with the icon window and the link's
 * message handler: done stops the loop, and abort replaces a pending answer with Abort[].
 */
#include "model/link_service.h"

#include "framework/ui_services.h"
#include "mathlink/environment.h"
#include "model/score_handle_functions.h"

#include <new>

namespace morvane::tolvane {

using mathlink::LinkError;
using mathlink::PacketCode;

LinkService::LinkService(mathlink::Link& link, BridgeFlags& flags, CallFunction call)
    : m_link(link), m_flags(flags), m_call(std::move(call))
{
}

bool LinkService::defineExternalFunction(std::size_t index)
{
    const ExternalFunction& row = externalFunctionTable()[index];
    m_link.putFunction("DefineExternal", 3);
    m_link.putString(row.pattern);
    m_link.putString(row.argumentList);
    // The index goes to the host with the definition and comes back as the first element of each
    // call packet, where dispatchCall uses it to pick the row.
    m_link.putInteger(static_cast<std::int64_t>(index));
    // The put calls' own results are ignored; a failure in any of them shows in the link's error
    // state, which is checked here.
    return m_link.error() == LinkError::Ok;
}

bool LinkService::installExternalFunctions()
{
    if (!m_link.connect())
        return false;
    for (std::size_t index = 0; index < externalFunctionTable().size(); ++index) {
        if (!defineExternalFunction(index))
            return false;
    }
    return m_link.putSymbol("End") && m_link.flush();
}

PacketCode LinkService::answerCallPackets()
{
    PacketCode last = PacketCode::Illegal;
    while (!m_flags.done && m_link.error() == LinkError::Ok) {
        last = m_link.nextPacket();
        // A non-call packet ends the loop and its code goes back to serve, where Resume leads to
        // the front-end refusal.
        if (last != PacketCode::Call)
            break;
        // Cleared before each call, so an abort that arrived between calls cannot turn the next
        // answer into Abort[].
        m_flags.abort = false;
        if (!dispatchCall())
            last = PacketCode::Illegal;
    }
    m_flags.abort = false;
    return last;
}

bool LinkService::dispatchCall()
{
    const std::optional<std::int32_t> index = m_link.getInteger();
    const auto table = externalFunctionTable();
    bool answered = false;
    // Rejects a missing index, a negative one and one past the table before indexing.
    if (index && *index >= 0 && static_cast<std::size_t>(*index) < table.size()) {
        const ExternalFunction& row = table[static_cast<std::size_t>(*index)];
        const auto expected = static_cast<std::int32_t>(row.argumentTypes.size());
        std::int32_t count = 0;
        if (m_link.checkFunction("List", &count) &&
            (row.atLeast ? count >= expected : count == expected))
            answered = answerRow(static_cast<std::size_t>(*index));
    }
    // clearError discards a failed read so that $Failed can still be written; if even that fails,
    // the loop records Illegal.
    if (!answered && !(m_link.clearError() && m_link.putSymbol("$Failed")))
        return false;
    // The row's handler has skipped the packet already; a second skip does
    // nothing, so the next packet is not lost.
    return m_link.endPacket() && m_link.newPacket();
}

bool LinkService::readArgument(ArgumentType type, std::vector<ArgumentValue>& arguments)
{
    switch (type) {
    case ArgumentType::Integer:
        if (const auto value = m_link.getInteger()) {
            arguments.emplace_back(*value);
            return true;
        }
        return false;
    case ArgumentType::Real:
        if (const auto value = m_link.getDouble()) {
            arguments.emplace_back(*value);
            return true;
        }
        return false;
    case ArgumentType::String:
        if (auto value = m_link.getString()) {
            arguments.emplace_back(std::move(*value));
            return true;
        }
        return false;
    case ArgumentType::RealList:
        if (auto value = m_link.getRealList()) {
            arguments.emplace_back(std::move(*value));
            return true;
        }
        return false;
    }
    return false;
}

bool LinkService::answerRow(std::size_t index)
{
    const ExternalFunction& row = externalFunctionTable()[index];
    std::vector<ArgumentValue> arguments;
    try {
        for (ArgumentType type : row.argumentTypes) {
            if (!readArgument(type, arguments))
                return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Skips the rest of the call packet before the function runs, so the answer is written after
    // the call's data.
    if (!m_link.newPacket())
        return false;
    const Answer answer = m_call(index, arguments);
    // Messages that arrived while the function ran decide about Abort[].
    m_link.deliverPendingMessages();
    // Rows without an answer write nothing, even when the call was aborted.
    switch (row.answer) {
    case AnswerKind::None:
        return true;
    case AnswerKind::Integer:
        if (m_flags.abort)
            return m_link.putFunction("Abort", 0);
        return m_link.putInteger(std::get<std::int32_t>(answer));
    case AnswerKind::Real:
        if (m_flags.abort)
            return m_link.putFunction("Abort", 0);
        return m_link.putDouble(std::get<double>(answer));
    }
    return false;
}

// EvaluatePacket[Module[{me = $ParentLink}, $ParentLink = X;
//     Message[$ParentLink::notfe, me]; me]]
// with X the expression that follows on the link.
bool LinkService::putRefusal()
{
    return m_link.putFunction("EvaluatePacket", 1) && m_link.putFunction("Module", 2) &&
           m_link.putFunction("List", 1) && m_link.putFunction("Set", 2) &&
           m_link.putSymbol("me") && m_link.putSymbol("$ParentLink") &&
           m_link.putFunction("CompoundExpression", 3) && m_link.putFunction("Set", 2) &&
           m_link.putSymbol("$ParentLink") && m_link.transferExpression(m_link) &&
           m_link.putFunction("Message", 2) && m_link.putFunction("MessageName", 2) &&
           m_link.putSymbol("$ParentLink") && m_link.putString("notfe") && m_link.putSymbol("me") &&
           m_link.putSymbol("me");
}

bool LinkService::refuseFrontEnd()
{
    // The results of these two are ignored; any failure stays in the error state returned at the
    // end.
    putRefusal();
    m_link.endPacket();
    for (;;) {
        const PacketCode code = m_link.nextPacket();
        if (code == PacketCode::Illegal)
            break;
        // Each packet read is discarded; Suspend ends the skipping once its own packet is
        // discarded.
        m_link.newPacket();
        if (code == PacketCode::Suspend)
            break;
    }
    return m_link.error() == LinkError::Ok;
}

void LinkService::serve()
{
    if (!installExternalFunctions())
        return;
    // Any code other than Resume ends the service.
    while (answerCallPackets() == PacketCode::Resume) {
        if (!refuseFrontEnd())
            return;
    }
}

int serveLink(std::span<const std::string> words, BridgeFlags& flags, CallFunction call,
              mathlink::Link::YieldFunction yield,
              const std::function<void(const std::string& linkName)>& linkOpened)
{
    const std::optional<mathlink::Environment> environment = mathlink::Environment::initialize();
    if (!environment)
        return flags.done ? 0 : 1;
    LinkError error = LinkError::Ok;
    std::unique_ptr<mathlink::Link> link = mathlink::Link::open(*environment, words, error);
    if (!link) {
        framework::uiServices().messageBox(
            mathlink::errorText(error), ScoreHandleFunctions::ApplicationTitle,
            framework::MessageBoxButtons::Ok, framework::MessageBoxIcon::None);
    } else {
        linkOpened(link->name());
        // Installed before serving, so the yield function is in place for every wait, both during
        // installation and during calls.
        link->setYieldFunction(std::move(yield));
        // flags outlives the link, which is closed before serveLink returns, so the captured
        // reference stays valid.
        link->setMessageHandler([&flags](std::int32_t code) { flags.handleLinkMessage(code); });
        LinkService(*link, flags, std::move(call)).serve();
        link->close();
    }
    return flags.done ? 0 : 1;
}

} // namespace morvane::tolvane
