// The host's side of a session with a program that installs external
// functions: it reads the definitions, then runs input lines, sending a
// call packet for each call that matches a definition and printing the
// answer.
//
// Besides calls and "name = expression", a line may hold one of these:
//   Call[index, arguments]   sends CallPacket[index, arguments] as it stands
//   During[call, message]    sends the call and right behind it the message
//   Message[message]         sends a message ("terminate", "interrupt",
//                            "abort", or a code)
//   Packet[expression]       sends the expression as a packet of its own
//   Read[]                   reads one packet and prints it
// A line that is empty or starts with "(*" is skipped.
#pragma once

#include "host/expression.h"
#include "host/external_definition.h"
#include "mathlink/link.h"

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::mathlink::host {

class HostSession
{
public:
    // What the host prints when the link has failed.
    static constexpr std::string_view LinkClosedSymbol = "$LinkClosed";

    HostSession(Link& link, std::ostream& out);

    // Reads DefineExternal expressions up to the symbol End.
    bool readDefinitions(std::string& error);
    const std::vector<ExternalDefinition>& definitions() const { return m_definitions; }

    void runLine(std::string_view line);

    // Asks the program to end and closes the link.
    void finish();

private:
    // The value of an expression; nothing for commands that print nothing.
    std::optional<Expression> run(const Expression& expression);
    Expression runCall(const Expression& call, std::optional<std::int32_t> message);
    Expression sendPacket(const Expression& packet, std::optional<std::int32_t> message,
                          bool awaitAnswer);
    Expression readPacket();
    Expression linkClosed();

    Link& m_link;
    std::ostream& m_out;
    std::vector<ExternalDefinition> m_definitions;
    Bindings m_variables;
    bool m_linkClosed = false;
};

} // namespace morvane::mathlink::host
