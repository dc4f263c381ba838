/*
 * Puts the turtle back at its starting note, heading and step sizes.
 */
#include "lin_turtle.h"

#include "lsystem.h"

namespace morvane::brevok {

void CLinTurtle::initialize()
{
    setTypeName.clear();
    setTransposition = 0.0;
    note = {1.0, 0.0, 0.5, 8.0, 60.0, 0.0};
    direction = {0.0, 1.0, 0.0, 0.0, 0.0, 0.0};
    step = {1.0, 0.25, 0.5, OneTwelfth, 60.0, 0.0};
}

} // namespace morvane::brevok
