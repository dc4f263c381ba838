/*
 * Moves values in one direction, fixed at construction, between variables and a dialog's text
 * controls, finding each control by an object name equal to its numeric id. text, number and
 * integer return the exchange, so calls chain. When a control's text does not parse, a warning
 * goes through uiServices, the control is focused and selected, and the exchange is marked failed.
 * Every later call then does nothing and leaves its variable untouched. Multi-line values use \r\n
 * line ends, while the control holds \n.
 */
#include "framework/widgets/data_exchange.h"

#include "framework/number_text.h"
#include "framework/ui_services.h"
#include "framework/widgets/kept_text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <stdexcept>

namespace morvane::framework {

namespace {

// Significant digits passed to formatGeneral when a double is written into a control.
constexpr int NumberDigits = 15;

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    // Copies the text before each match and then the replacement. start moves past the match, so
    // an inserted replacement is never searched again: "a\nb" becomes "a\r\nb".
    for (std::size_t found = text.find(from); found != std::string_view::npos;
         found = text.find(from, start)) {
        result.append(text.substr(start, found - start));
        result.append(to);
        start = found + from.size();
    }
    result.append(text.substr(start));
    return result;
}

std::string controlText(QWidget& control)
{
    if (auto* line = qobject_cast<QLineEdit*>(&control))
        return keptText(*line);
    if (auto* lines = qobject_cast<QPlainTextEdit*>(&control))
        return replaceAll(keptText(*lines), "\n", "\r\n");
    // Only QLineEdit and QPlainTextEdit hold text here, and any other control is a programming
    // error.
    throw std::logic_error("data exchange with a control that holds no text");
}

void setControlText(QWidget& control, std::string_view text)
{
    if (auto* line = qobject_cast<QLineEdit*>(&control)) {
        setKeptText(*line, text);
        // Long numbers show their first digits, as a fresh edit box does.
        line->setCursorPosition(0);
        return;
    }
    if (auto* lines = qobject_cast<QPlainTextEdit*>(&control)) {
        setKeptText(*lines, replaceAll(text, "\r\n", "\n"));
        return;
    }
    throw std::logic_error("data exchange with a control that holds no text");
}

void selectAllText(QWidget& control)
{
    if (auto* line = qobject_cast<QLineEdit*>(&control))
        line->selectAll();
    else if (auto* lines = qobject_cast<QPlainTextEdit*>(&control))
        lines->selectAll();
}

} // namespace

DataExchange::DataExchange(QWidget& dialog, ExchangeDirection direction, std::string messageCaption)
    : m_dialog(dialog), m_direction(direction), m_messageCaption(std::move(messageCaption))
{
}

QWidget& DataExchange::control(int controlId) const
{
    // findChild searches all descendants by object name, so id 1001 matches the widget named
    // "1001" at any depth.
    auto* found = m_dialog.findChild<QWidget*>(QString::number(controlId));
    if (found == nullptr)
        throw std::logic_error("data exchange with a missing control " + std::to_string(controlId));
    return *found;
}

void DataExchange::fail(QWidget& control, std::string_view message)
{
    uiServices().messageBox(message, m_messageCaption, MessageBoxButtons::Ok,
                            MessageBoxIcon::Exclamation);
    // Focus and selection follow the message box, so the user can retype the bad entry at once.
    control.setFocus(Qt::OtherFocusReason);
    selectAllText(control);
    m_failed = true;
}

DataExchange& DataExchange::text(int controlId, std::string& value)
{
    // After a failure, the rest of the chain is skipped, so only the first bad control is
    // reported.
    if (m_failed)
        return *this;
    QWidget& box = control(controlId);
    if (m_direction == ExchangeDirection::ToControls)
        setControlText(box, value);
    else
        value = controlText(box);
    return *this;
}

DataExchange& DataExchange::number(int controlId, double& value)
{
    if (m_failed)
        return *this;
    QWidget& box = control(controlId);
    if (m_direction == ExchangeDirection::ToControls) {
        setControlText(box, formatGeneral(value, NumberDigits));
        return *this;
    }
    // On a failed parse, value keeps what it held before the call.
    if (const std::optional<double> parsed = parseDouble(controlText(box)))
        value = *parsed;
    else
        fail(box, "Please enter a number.");
    return *this;
}

DataExchange& DataExchange::integer(int controlId, std::int32_t& value)
{
    if (m_failed)
        return *this;
    QWidget& box = control(controlId);
    if (m_direction == ExchangeDirection::ToControls) {
        setControlText(box, formatInteger(value));
        return *this;
    }
    // parseInt32 gives nothing for text that is not an int32, and that text is reported like a bad
    // number.
    if (const std::optional<std::int32_t> parsed = parseInt32(controlText(box)))
        value = *parsed;
    else
        fail(box, "Please enter an integer.");
    return *this;
}

} // namespace morvane::framework
