// Building blocks shared by the score window's dialogs: controls placed in
// dialog units and named by their ids, the exchange of a text with a combo
// box, and the Return key in a box of several lines.
#pragma once

#include <QString>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace morvane::framework {
class TemplateDialog;
}

namespace morvane::palvero {

// Opens the Csound manual ("CSOUND.HLP"); its messages carry the score
// server's title.
void showCsoundHelp();

// Creates the controls of one dialog at template positions in dialog units;
// the dialog lays them out once they are all there.
class ControlLayout
{
public:
    explicit ControlLayout(framework::TemplateDialog& dialog) : m_dialog(dialog) {}

    QGroupBox* group(const QString& title, int x, int y, int width, int height);
    QLabel* label(const QString& text, int x, int y, int width, int height);
    QPushButton* button(int id, const QString& text, int x, int y, int width, int height);
    QLineEdit* lineEdit(int id, int x, int y, int width, int height);
    QPlainTextEdit* textEdit(int id, int x, int y, int width, int height);
    QListWidget* list(int id, int x, int y, int width, int height);
    QComboBox* comboBox(int id, bool editable, int x, int y, int width, int height);
    QCheckBox* checkBox(int id, const QString& text, int x, int y, int width, int height);

private:
    void place(QWidget& control, int x, int y, int width, int height);

    framework::TemplateDialog& m_dialog;
};

// Return in the control presses the dialog's default button, as it does in
// a one-line box: for an editable combo box, and for a box of several lines
// that does not keep Return, which types its line break on Ctrl+Return.
void returnPressesDefaultButton(QWidget& control);

// Selects the first entry that begins with the text, ignoring case; when no
// entry does, the text goes into the box's edit field (an editable box) or
// no entry is selected (a list-only box).
void setComboText(QComboBox& box, const std::string& text);
// The box's current text: the edit field's, or the selected entry's.
std::string comboText(const QComboBox& box);

} // namespace morvane::palvero
