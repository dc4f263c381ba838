// The dialogs these commands open are not built yet: for now the commands
// do nothing. Each moves to its dialog's own file when the dialog exists.
#include "window/dialog_commands.h"

namespace morvane::palvero {

void openFunctionsDialog(CScore&, QWidget&) {}

void openOrchestraDialog(CScore&, QWidget&) {}

void openEditNotesDialog(CScore&, QWidget&) {}

void openScoreOptionsDialog(CScore&, QWidget&) {}

void openSoundfileOptionsDialog(CScore&, QWidget&) {}

void openAboutDialog(QWidget&) {}

} // namespace morvane::palvero
