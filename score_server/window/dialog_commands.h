// The score window's commands that open one of the score's dialogs. Each
// runs its dialog modally over `window` on `score` and returns when it closes.
#pragma once

class QWidget;

namespace morvane::palvero {

class CScore;

void openNoteScaleDialog(CScore& score, QWidget& window);
void openFunctionsDialog(CScore& score, QWidget& window);
void openOrchestraDialog(CScore& score, QWidget& window);
void openEditNotesDialog(CScore& score, QWidget& window);
void openScoreOptionsDialog(CScore& score, QWidget& window);
void openSoundfileOptionsDialog(CScore& score, QWidget& window);
void openAboutDialog(QWidget& window);

} // namespace morvane::palvero
