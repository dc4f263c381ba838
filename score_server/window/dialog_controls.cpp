/*
 * Builds the controls of the score's template dialogs and keeps their keyboard handling alike.
 * ControlLayout creates each widget as a child of its dialog, tags it with a control id through
 * framework::setControlId and places it with the dialog's placeControl. An event filter, attached
 * by returnPressesDefaultButton and owned by the control it watches, turns Return into a press of
 * the window's default button. setComboText and comboText move UTF-8 text into and out of combo
 * boxes through the framework's kept-text helpers. showCsoundHelp opens the Csound help file.
 */
#include "window/dialog_controls.h"

#include "application_title.h"
#include "framework/ui_services.h"
#include "framework/widgets/kept_text.h"
#include "framework/widgets/template_dialog.h"
#include "framework/widgets/utf8_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace morvane::palvero {

namespace {

// Presses the dialog's default button on Return; a box of several lines
// types its line break on Ctrl+Return instead.
class ReturnPressesDefaultButton : public QObject
{
public:
    // The filter is parented to the control, so it is deleted with the control and needs no other
    // owner.
    explicit ReturnPressesDefaultButton(QWidget& control) : QObject(&control), m_control(control)
    {
        control.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only key presses on the watched control are handled. Any other event passes on by
        // returning false.
        if (watched != &m_control || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter key count.
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Ctrl+Return breaks the line only in a box of several lines. Elsewhere it still presses
        // the default button. Returning true in every case keeps the control from handling the key
        // itself, so a plain Return never types a line break.
        auto* lines = qobject_cast<QPlainTextEdit*>(&m_control);
        if (lines != nullptr && (key->modifiers() & Qt::ControlModifier))
            lines->insertPlainText("\n");
        else
            pressDefaultButton();
        return true;
    }

    void pressDefaultButton()
    {
        // The search covers the control's top-level window, not just its parent, and stops at the
        // first default button it finds.
        for (QPushButton* button : m_control.window()->findChildren<QPushButton*>()) {
            if (button->isDefault()) {
                // A disabled default button still ends the search, so Return then presses nothing.
                if (button->isEnabled())
                    button->click();
                return;
            }
        }
    }

private:
    QWidget& m_control;
};

} // namespace

void showCsoundHelp()
{
    framework::uiServices().showHelp("CSOUND.HLP", ApplicationTitle);
}

void ControlLayout::place(QWidget& control, int x, int y, int width, int height)
{
    m_dialog.placeControl(control, QRect(x, y, width, height));
}

QGroupBox* ControlLayout::group(const QString& title, int x, int y, int width, int height)
{
    auto* box = new QGroupBox(title, &m_dialog);
    place(*box, x, y, width, height);
    // A frame created after the controls it surrounds is lowered so it stays behind them in
    // stacking order.
    box->lower();
    return box;
}

QLabel* ControlLayout::label(const QString& text, int x, int y, int width, int height)
{
    auto* label = new QLabel(text, &m_dialog);
    place(*label, x, y, width, height);
    return label;
}

QPushButton* ControlLayout::button(int id, const QString& text, int x, int y, int width, int height)
{
    auto* button = new QPushButton(text, &m_dialog);
    // Without auto-default, a button does not become the default when it takes focus. Return
    // therefore keeps going to the one button marked default.
    button->setAutoDefault(false);
    framework::setControlId(*button, id);
    place(*button, x, y, width, height);
    return button;
}

QLineEdit* ControlLayout::lineEdit(int id, int x, int y, int width, int height)
{
    auto* edit = new QLineEdit(&m_dialog);
    framework::setControlId(*edit, id);
    place(*edit, x, y, width, height);
    return edit;
}

QPlainTextEdit* ControlLayout::textEdit(int id, int x, int y, int width, int height)
{
    auto* edit = new QPlainTextEdit(&m_dialog);
    // Boxes of several lines start unwrapped, and Tab moves focus instead of typing a tab. Callers
    // such as the About dialog change the wrapping afterwards.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(true);
    framework::setControlId(*edit, id);
    place(*edit, x, y, width, height);
    return edit;
}

QListWidget* ControlLayout::list(int id, int x, int y, int width, int height)
{
    auto* list = new QListWidget(&m_dialog);
    framework::setControlId(*list, id);
    place(*list, x, y, width, height);
    return list;
}

QComboBox* ControlLayout::comboBox(int id, bool editable, int x, int y, int width, int height)
{
    auto* box = new QComboBox(&m_dialog);
    box->setEditable(editable);
    if (editable) {
        // NoInsert keeps Return from adding the typed text to the box's entries.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The box takes its text as typed: no entry completes it, and Return
        // is the dialog's, as in a one-line box.
        box->setCompleter(nullptr);
        returnPressesDefaultButton(*box);
    }
    framework::setControlId(*box, id);
    place(*box, x, y, width, height);
    return box;
}

QCheckBox* ControlLayout::checkBox(int id, const QString& text, int x, int y, int width, int height)
{
    auto* box = new QCheckBox(text, &m_dialog);
    framework::setControlId(*box, id);
    place(*box, x, y, width, height);
    return box;
}

void setComboText(QComboBox& box, const std::string& text)
{
    // The first entry that begins with the text, ignoring case, wins. For example, "osc" selects
    // an earlier "Oscil" ahead of a later exact "osc".
    const QString wanted = framework::toQString(text);
    for (int i = 0; i < box.count(); ++i) {
        if (box.itemText(i).startsWith(wanted, Qt::CaseInsensitive)) {
            box.setCurrentIndex(i);
            return;
        }
    }
    // With no match, nothing is selected. An editable box then shows the text itself through
    // setKeptEditText, while a fixed list stays blank.
    box.setCurrentIndex(-1);
    if (box.isEditable())
        framework::setKeptEditText(box, text);
}

std::string comboText(const QComboBox& box)
{
    // The text is read through keptCurrentText, the counterpart of setKeptEditText in
    // setComboText.
    return framework::keptCurrentText(box);
}

void returnPressesDefaultButton(QWidget& control)
{
    // The control owns the filter through its QObject parent, so the pointer need not be kept.
    new ReturnPressesDefaultButton(control);
}

} // namespace morvane::palvero
