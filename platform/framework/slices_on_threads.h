// Work that falls into independent slices, such as a pass over many notes or
// the pieces of a long text, run on as many threads as the process may use,
// so that it is not bound by what one core does.
#pragma once

#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace morvane::framework {

// The cores that this process may run on: those of its CPU affinity mask, so
// that a program pinned to two cores counts two. At least 1.
unsigned usableCores();

// Calls work(i) for every slice i from 0 to slices - 1 and returns once all
// have ended: slice 0 on the calling thread, every other slice on a thread of
// its own, or on the calling thread after slice 0 when no further thread can
// be started. A slice that fails does not stop the others; once all have
// ended, the failure of the earliest slice that failed is thrown on the
// calling thread, so that it is the failure that one pass over the slices in
// order would meet first.
template <typename Work> void runSlicesOnThreads(unsigned slices, Work work)
{
    std::vector<std::exception_ptr> failures(slices);
    const auto runSlice = [&failures, &work](unsigned i) {
        try {
            work(i);
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    if (slices > 1) {
        try {
            threads.reserve(slices - 1);
            for (unsigned i = 1; i < slices; ++i)
                threads.emplace_back(runSlice, i);
        } catch (const std::system_error&) {
            // No further thread: the slices without one run here below.
        } catch (const std::bad_alloc&) {
        }
    }
    runSlice(0);
    for (auto i = static_cast<unsigned>(threads.size() + 1); i < slices; ++i)
        runSlice(i);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace morvane::framework
