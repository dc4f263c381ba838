// How large a control must be to show its own text whole, with the margins
// the style draws around it. Windows laid out in design units (dialog units,
// twips) grow to these sizes rather than cut a text, whatever the font.
#pragma once

#include <QSize>
#include <QString>

class QLineEdit;
class QWidget;

namespace morvane::framework {

// The widest text of a 32-bit integer, and of a number written with 15
// significant digits.
inline constexpr const char* WidestInt32Text = "-2147483648";
inline constexpr const char* WidestNumberText = "-1.23456789012345e-308";

// The size a control needs for its text: a label's text, a button's,
// check box's or radio button's caption, a group box's title, the widest
// entry of a combo box, a one-line edit's text or the widest text it is
// reserved for. A dimension that the text does not constrain is 0, so is
// the whole size of a control that shows no text of its own.
QSize sizeForText(const QWidget& control);

// Keeps a one-line edit wide enough for `widest`, the widest text it will
// hold (a number field's widest value), whatever it holds now.
void reserveTextWidth(QLineEdit& edit, const QString& widest);

} // namespace morvane::framework
