// Glimvarn: translates the screen shot on the clipboard into a score, or
// into additive-synthesis data that Csound renders.

#include "translator_startup.h"

int main(int argc, char** argv)
{
    return morvane::glimvarn::runGlimvarn(std::vector<std::string>(argv + 1, argv + argc));
}
