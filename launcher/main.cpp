// PalveroExe: opens every file named on its command line into one score and
// shows the score window.

#include "palvero_exe.h"

int main(int argc, char** argv)
{
    return morvane::launcher::runPalveroExe(std::vector<std::string>(argv + 1, argv + argc));
}
