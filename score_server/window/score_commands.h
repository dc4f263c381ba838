// The score window's commands: menu 130 in menu order, each with what it
// does to the score and whether the window refreshes afterwards.
#pragma once

#include <span>

class QWidget;

namespace morvane::palvero {

class CScore;

enum class RefreshAfter
{
    Never,
    Always,
    // Only when the action ran: not when its file dialog was cancelled.
    WhenRan,
};

struct ScoreCommand
{
    const char* menu;
    // Null for a separator.
    const char* text;
    int id;
    // Returns false when the user cancelled its file dialog; the score
    // members' own failures leave as exceptions.
    bool (*action)(CScore& score, QWidget& window);
    RefreshAfter refresh;
};

std::span<const ScoreCommand> scoreCommands();

// The command with that id; nullptr for none.
const ScoreCommand* findScoreCommand(int id);

} // namespace morvane::palvero
