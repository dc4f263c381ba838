/*
 * Compares requested sizes with the free physical memory that sysconf reports, and reads the
 * process's address-space and data limits.
 */
#include "framework/memory_budget.h"

#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace morvane::framework {

namespace {

std::uint64_t freePhysicalMemory()
{
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

} // namespace

void reserveMemoryFor(std::uint64_t count, std::uint64_t bytesPerElement)
{
    // Dividing instead of multiplying cannot overflow, and a zero element size is never refused.
    if (bytesPerElement != 0 && count > freePhysicalMemory() / bytesPerElement)
        throw std::bad_alloc();
}

bool addressSpaceIsLimited()
{
    const auto limited = [](auto resource) {
        rlimit limit{};
        return ::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    };
    return limited(RLIMIT_AS) || limited(RLIMIT_DATA);
}

} // namespace morvane::framework
