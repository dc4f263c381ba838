// The score window: a resizable modal window that shows one score as a
// piano roll and reaches every operation on it through its menu.
#pragma once

#include "framework/widgets/template_dialog.h"

namespace morvane::palvero {

class CScore;
class PianoRollView;

class CMainDialog : public framework::TemplateDialog
{
    Q_OBJECT

public:
    // The window shows `score` but does not own it. It opens maximised.
    explicit CMainDialog(CScore& score, QWidget* parent = nullptr);

    // Sets the title to the score's caption and repaints the whole display.
    void refresh();

    // Runs the menu command with that id; a failure of the score's member is
    // shown in a message box and the window stays open.
    void runCommand(int id);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CScore& m_score;
    PianoRollView* m_view;
};

} // namespace morvane::palvero
