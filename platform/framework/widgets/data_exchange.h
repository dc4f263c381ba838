// Moves values between a dialog's member variables and its controls, found
// by their numeric ids. Taking a value in checks it: a box that must hold a
// number and does not shows "Please enter a number." (or "Please enter an
// integer."), gets the focus with its text selected, and every later call
// of the same exchange does nothing, so the caller learns from failed() that
// the exchange stopped and no value after the bad box was taken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class QWidget;

namespace morvane::framework {

enum class ExchangeDirection
{
    ToControls,
    FromControls,
};

class DataExchange
{
public:
    // messageCaption titles the message boxes: the application's title.
    DataExchange(QWidget& dialog, ExchangeDirection direction, std::string messageCaption);

    bool failed() const { return m_failed; }

    // A one-line edit (QLineEdit) or a multi-line one (QPlainTextEdit),
    // whose line ends the program's text holds as CR LF. The text shows as
    // UTF-8 and comes back as the bytes it was given while the box still
    // shows them, as the UTF-8 of the box's text once that was edited.
    DataExchange& text(int controlId, std::string& value);
    // Written as printf "%.15g"; read as a plain decimal number.
    DataExchange& number(int controlId, double& value);
    DataExchange& integer(int controlId, std::int32_t& value);

private:
    QWidget& control(int controlId) const;
    void fail(QWidget& control, std::string_view message);

    QWidget& m_dialog;
    ExchangeDirection m_direction;
    std::string m_messageCaption;
    bool m_failed = false;
};

} // namespace morvane::framework
