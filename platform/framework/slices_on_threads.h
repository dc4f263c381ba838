// Work that falls into independent slices, such as a pass over many notes or
// the pieces of a long text, run on as many threads as the process may use,
// so that it is not bound by what one core does.
#pragma once

#include <cstddef>
#include <exception>
#include <new>
#include <vector>

namespace morvane::framework {

// The cores that this process may run on: those of its CPU affinity mask, so
// that a program pinned to two cores counts two. At least 1.
unsigned usableCores();

// The stack of each thread that runSlicesOnThreads starts: enough for any
// slice's work, and far less than the C library's default of a thread, which
// is the stack limit of the process (often 8 MiB) and would otherwise count
// against an address-space limit for every core.
inline constexpr std::size_t SliceStackSize = 256 * 1024;

// Calls runSlice(context, i) for every slice i from 0 to slices - 1 and
// returns once all have ended: slice 0 on the calling thread, every other
// slice on a thread of its own, or on the calling thread after slice 0 when
// no further thread can be started. runSlice must not throw. The threads'
// stacks are mapped here and unmapped before the return, so that nothing of
// them stays behind, and the threads take nothing from the C library's
// allocator unless the work does.
void runSliceFunctionOnThreads(unsigned slices, void (*runSlice)(void* context, unsigned slice),
                               void* context) noexcept;

// Calls work(i) for every slice i as runSliceFunctionOnThreads does. A slice
// that fails does not stop the others; once all have ended, the failure of
// the earliest slice that failed is thrown on the calling thread, so that it
// is the failure that one pass over the slices in order would meet first.
template <typename Work> void runSlicesOnThreads(unsigned slices, Work work)
{
    struct Slices
    {
        Work& work;
        std::vector<std::exception_ptr> failures;
    } context{work, std::vector<std::exception_ptr>(slices)};
    runSliceFunctionOnThreads(
        slices,
        [](void* context, unsigned i) {
            auto& slices = *static_cast<Slices*>(context);
            try {
                slices.work(i);
            } catch (...) {
                slices.failures[i] = std::current_exception();
            }
        },
        &context);
    for (const std::exception_ptr& failure : context.failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace morvane::framework
