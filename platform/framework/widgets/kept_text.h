// Controls that show 8-bit text keep the bytes they were given. While a
// control still shows the text it was given, reading it gives back those
// very bytes, so that a name with bytes that are not UTF-8, which the user
// only looked at, still names the same file; once its text has changed, it
// gives the UTF-8 of what it shows. Whether the text changed is judged by
// what the control shows, read back right after it was given the bytes, so
// that whatever a control does to a text it is given counts as unchanged.
#pragma once

#include <string>
#include <string_view>

class QComboBox;
class QInputDialog;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QString;
class QTableWidgetItem;

namespace morvane::framework {

void setKeptText(QLineEdit& box, std::string_view bytes);
std::string keptText(const QLineEdit& box);

void setKeptText(QPlainTextEdit& box, std::string_view bytes);
std::string keptText(const QPlainTextEdit& box);

// The edit field of an editable combo box; its current text is the edit
// field's, or the selected entry's.
void setKeptEditText(QComboBox& box, std::string_view bytes);
std::string keptCurrentText(const QComboBox& box);

void setKeptTextValue(QInputDialog& dialog, std::string_view bytes);
std::string keptTextValue(const QInputDialog& dialog);

void setKeptText(QListWidgetItem& item, std::string_view bytes);
std::string keptText(const QListWidgetItem& item);
void addKeptItem(QListWidget& list, std::string_view bytes);

void setKeptText(QTableWidgetItem& item, std::string_view bytes);
std::string keptText(const QTableWidgetItem& item);

// The path chosen in a file dialog that proposed the absolute path
// `proposed`: its bytes when it was chosen as proposed, else the bytes of
// its folder followed by the UTF-8 of the rest when the choice lies in that
// folder, else the UTF-8 of the choice.
std::string keptPath(const QString& chosen, std::string_view proposed);

} // namespace morvane::framework
