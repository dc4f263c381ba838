/*
 * Drives one host session over a link: readDefinitions first collects the program's DefineExternal
 * expressions up to End, then runLine parses each input line, runs it and prints the result's
 * input form. run handles assignments, messages, raw packets and reads, and sends every other call
 * through runCall and sendPacket, which wait for an answer with readPacket. The first failed link
 * operation sets m_linkClosed through linkClosed, after which sends return the LinkClosed symbol
 * without touching the link; finish sends Terminate and closes the link.
 */
#include "host/host_session.h"

#include "framework/ascii_case.h"
#include "host/link_expressions.h"
#include "mathlink/packet_codes.h"

#include <algorithm>
#include <cctype>

namespace morvane::mathlink::host {

namespace {

// Integers pass through as codes; names match case-insensitively as strings or symbols, so
// "Abort", abort and ABORT give the same code.
std::optional<std::int32_t> messageCode(const Expression& message)
{
    if (message.kind == Expression::Kind::Integer)
        return static_cast<std::int32_t>(message.integer);
    if (message.kind != Expression::Kind::String && message.kind != Expression::Kind::Symbol)
        return std::nullopt;
    const std::string name = framework::asciiLowerCase(message.text);
    if (name == "terminate")
        return static_cast<std::int32_t>(LinkMessage::Terminate);
    if (name == "interrupt")
        return static_cast<std::int32_t>(LinkMessage::Interrupt);
    if (name == "abort")
        return static_cast<std::int32_t>(LinkMessage::Abort);
    return std::nullopt;
}

Expression syntaxError(const std::string& error)
{
    return Expression::makeFunction("SyntaxError", {Expression::makeString(error)});
}

} // namespace

HostSession::HostSession(Link& link, std::ostream& out) : m_link(link), m_out(out) {}

bool HostSession::readDefinitions(std::string& error)
{
    for (;;) {
        const std::optional<TokenKind> kind = m_link.nextKind();
        if (kind == TokenKind::Symbol) {
            const std::optional<std::string> symbol = m_link.getSymbol();
            // Any symbol but End is an error, and a failed read compares unequal to End and is
            // reported as "nothing".
            if (symbol == "End")
                return true;
            error = "expected DefineExternal[...] or End, got " + symbol.value_or("nothing");
            return false;
        }
        if (kind != TokenKind::Function) {
            error = "the program sent no definitions: " + errorText(m_link.error());
            return false;
        }
        const std::optional<Expression> expression = readExpression(m_link);
        if (!expression) {
            error = "unreadable definition: " + errorText(m_link.error());
            return false;
        }
        std::optional<ExternalDefinition> definition = readDefinition(*expression, error);
        if (!definition)
            return false;
        m_definitions.push_back(std::move(*definition));
    }
}

void HostSession::runLine(std::string_view line)
{
    const auto first = line.find_first_not_of(" \t\r\n");
    // Blank lines and lines starting with a comment opener print nothing.
    if (first == std::string_view::npos || line.substr(first).starts_with("(*"))
        return;
    std::string error;
    const std::optional<Expression> expression = parseExpression(line, error);
    const std::optional<Expression> value =
        expression ? run(*expression) : std::optional<Expression>(syntaxError(error));
    // Nothing is printed when run gives no value, as a sent message or packet does.
    if (value)
        m_out << inputForm(*value) << std::endl;
}

std::optional<Expression> HostSession::run(const Expression& expression)
{
    if (expression.isFunction("Set") && expression.arguments.size() == 2 &&
        expression.arguments[0].kind == Expression::Kind::Symbol) {
        // The right side is run, not just evaluated, so x = f[2] stores the program's answer; a
        // right side that gives no value stores Null.
        Expression value = run(expression.arguments[1]).value_or(Expression::makeSymbol("Null"));
        m_variables[expression.arguments[0].text] = value;
        return value;
    }
    if (expression.isFunction("During") && expression.arguments.size() == 2) {
        const std::optional<std::int32_t> message =
            messageCode(evaluate(expression.arguments[1], m_variables));
        if (!message)
            return syntaxError("unknown message " + inputForm(expression.arguments[1]));
        return runCall(expression.arguments[0], message);
    }
    if (expression.isFunction("Message") && expression.arguments.size() == 1) {
        const std::optional<std::int32_t> message =
            messageCode(evaluate(expression.arguments[0], m_variables));
        if (!message)
            return syntaxError("unknown message " + inputForm(expression.arguments[0]));
        if (!m_linkClosed && !(m_link.putMessage(*message) && m_link.flush()))
            return linkClosed();
        return std::nullopt;
    }
    if (expression.isFunction("Packet") && expression.arguments.size() == 1) {
        const Expression packet = evaluate(expression.arguments[0], m_variables);
        // A raw packet is not awaited, and only a closed link is reported back.
        if (Expression sent = sendPacket(packet, std::nullopt, false);
            sent.isSymbol(LinkClosedSymbol))
            return sent;
        return std::nullopt;
    }
    if (expression.isFunction("Read") && expression.arguments.empty())
        return m_linkClosed ? linkClosed() : readPacket();
    return runCall(expression, std::nullopt);
}

Expression HostSession::runCall(const Expression& call, std::optional<std::int32_t> message)
{
    const Expression evaluated = evaluate(call, m_variables);
    // Call[...] bypasses the definitions: its arguments become the CallPacket's contents as they
    // stand.
    if (evaluated.isFunction("Call"))
        return sendPacket(Expression::makeFunction("CallPacket", evaluated.arguments), message,
                          true);
    // Definitions are tried in the order they were read and the first match wins; with
    // f[n_Integer] at index 0 and template {n}, f[2] sends CallPacket[0, {2}].
    for (const ExternalDefinition& definition : m_definitions) {
        if (matches(definition, evaluated)) {
            const Expression packet =
                Expression::makeFunction("CallPacket", {Expression::makeInteger(definition.index),
                                                        callArguments(definition, evaluated)});
            return sendPacket(packet, message, true);
        }
    }
    // With no matching definition the message is still sent on its own, and the evaluated
    // expression comes back as the value.
    if (message && !m_linkClosed && !(m_link.putMessage(*message) && m_link.flush()))
        return linkClosed();
    return evaluated;
}

Expression HostSession::sendPacket(const Expression& packet, std::optional<std::int32_t> message,
                                   bool awaitAnswer)
{
    if (m_linkClosed)
        return linkClosed();
    // The message goes after the packet's end and before the flush; any failing step marks the
    // link closed.
    const bool sent = putExpression(m_link, packet) && m_link.endPacket() &&
                      (!message || m_link.putMessage(*message)) && m_link.flush();
    if (!sent)
        return linkClosed();
    return awaitAnswer ? readPacket() : Expression::makeSymbol("Null");
}

// One packet: an answer is printed as its expression (Null when it holds
// none), any other packet with its head.
Expression HostSession::readPacket()
{
    // An Illegal code is taken as a closed link.
    const PacketCode code = m_link.nextPacket();
    if (code == PacketCode::Illegal)
        return linkClosed();
    std::vector<Expression> contents;
    for (;;) {
        const std::optional<TokenKind> kind = m_link.nextKind();
        if (!kind)
            return linkClosed();
        if (*kind == TokenKind::EndOfPacket)
            break;
        std::optional<Expression> expression = readExpression(m_link);
        if (!expression)
            return linkClosed();
        contents.push_back(std::move(*expression));
    }
    if (!m_link.newPacket())
        return linkClosed();
    if (code != PacketCode::Return)
        return Expression::makeFunction(std::string(packetHead(code)), std::move(contents));
    if (contents.empty())
        return Expression::makeSymbol("Null");
    if (contents.size() == 1)
        return std::move(contents.front());
    // An answer holding several expressions comes back as Sequence[...] of them.
    return Expression::makeFunction("Sequence", std::move(contents));
}

Expression HostSession::linkClosed()
{
    m_linkClosed = true;
    return Expression::makeSymbol(std::string(LinkClosedSymbol));
}

void HostSession::finish()
{
    // The error is cleared first so that a failed earlier operation does not stop the Terminate
    // message; the link is closed whether or not it was sent.
    m_link.clearError();
    if (m_link.putMessage(static_cast<std::int32_t>(LinkMessage::Terminate)))
        m_link.flush();
    m_link.close();
}

} // namespace morvane::mathlink::host
