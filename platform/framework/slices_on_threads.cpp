#include "framework/slices_on_threads.h"

#include <algorithm>
#include <sched.h>

namespace morvane::framework {

// The affinity mask, not the cores the machine has: a process that taskset
// or a container pins to a few cores gains nothing from more threads than
// that, and they would only take turns on the same cores.
unsigned usableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    // A mask too large for cpu_set_t: a machine of more than 1024 cores.
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace morvane::framework
