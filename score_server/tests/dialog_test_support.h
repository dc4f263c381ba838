// Plays the user in the score window's dialogs: each dialog that runs
// modally is handed to the next step queued, which reads and edits its
// controls and closes it.
#pragma once

#include "framework/widgets/modal_runner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace morvane::palvero::test_support {

using DialogStep = std::function<void(QDialog&)>;

class DialogScript
{
public:
    // The steps act in the order the dialogs open, nested ones included.
    explicit DialogScript(std::vector<DialogStep> steps)
        : m_steps(steps.begin(), steps.end()), m_runner([this](QDialog& dialog) {
              m_titles.push_back(dialog.windowTitle().toStdString());
              if (m_steps.empty()) {
                  ADD_FAILURE() << "no step for the dialog " << m_titles.back();
                  return 2;
              }
              const DialogStep step = std::move(m_steps.front());
              m_steps.pop_front();
              dialog.setResult(0);
              step(dialog);
              m_results.push_back(dialog.result());
              return dialog.result();
          })
    {
    }

    ~DialogScript() { EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialogs did not open"; }

    const std::vector<std::string>& titles() const { return m_titles; }
    const std::vector<int>& results() const { return m_results; }

private:
    std::deque<DialogStep> m_steps;
    std::vector<std::string> m_titles;
    std::vector<int> m_results;
    framework::ScopedModalRunner m_runner;
};

template <class Control> Control& control(QDialog& dialog, int id)
{
    auto* found = dialog.findChild<Control*>(QString::number(id));
    if (found == nullptr)
        throw std::runtime_error("no control " + std::to_string(id));
    return *found;
}

inline void click(QDialog& dialog, int id)
{
    control<QPushButton>(dialog, id).click();
}

inline std::string lineText(QDialog& dialog, int id)
{
    return control<QLineEdit>(dialog, id).text().toStdString();
}

inline std::string boxText(QDialog& dialog, int id)
{
    return control<QPlainTextEdit>(dialog, id).toPlainText().toStdString();
}

// Types into a one-line box as the user would, so that its edit signal fires.
inline void type(QDialog& dialog, int id, const QString& text)
{
    QLineEdit& edit = control<QLineEdit>(dialog, id);
    edit.setText(text);
    emit edit.textEdited(text);
}

inline void typeLines(QDialog& dialog, int id, const QString& text)
{
    control<QPlainTextEdit>(dialog, id).setPlainText(text);
}

inline std::vector<std::string> listTexts(QDialog& dialog, int id)
{
    std::vector<std::string> texts;
    const QListWidget& list = control<QListWidget>(dialog, id);
    for (int row = 0; row < list.count(); ++row)
        texts.push_back(list.item(row)->text().toStdString());
    return texts;
}

// The selected row, or -1.
inline int selectedRow(QDialog& dialog, int id)
{
    const QListWidget& list = control<QListWidget>(dialog, id);
    const auto selected = list.selectedItems();
    return selected.isEmpty() ? -1 : list.row(selected.front());
}

} // namespace morvane::palvero::test_support
