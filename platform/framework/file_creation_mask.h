// The process's file-creation mask (its umask), for a server that creates
// files on another process's behalf.
#pragma once

#include <sys/types.h>

namespace morvane::framework {

// The permission bits that this process takes away from the files it
// creates. Read from the kernel's status of the process, which leaves the
// mask as it is for every thread; where that cannot be read, the mask is set
// and put back, and a file that another thread creates at that moment gets
// no permissions rather than more than the mask allows.
mode_t fileCreationMask();

} // namespace morvane::framework
