#include "framework/slices_on_threads.h"

#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace morvane::framework {
namespace {

// Every slice runs once, slice 0 on the calling thread and the others each
// on a thread of its own, also where there are more slices than cores.
TEST(SlicesOnThreads, EverySliceRunsOnceOnAThreadOfItsOwn)
{
    for (const unsigned slices : {1u, 2u, 5u, 40u}) {
        SCOPED_TRACE(slices);
        std::vector<std::atomic<int>> runs(slices);
        std::vector<std::thread::id> threads(slices);
        runSlicesOnThreads(slices, [&](unsigned i) {
            ++runs[i];
            threads[i] = std::this_thread::get_id();
        });
        for (unsigned i = 0; i < slices; ++i) {
            EXPECT_EQ(runs[i], 1) << i;
            EXPECT_EQ(threads[i] == std::this_thread::get_id(), i == 0) << i;
        }
    }
}

// The threads run on stacks of SliceStackSize, not on the C library's
// default of the process's stack limit, which an address-space limit would
// count for every core.
TEST(SlicesOnThreads, ThreadsRunOnSmallStacks)
{
    std::vector<std::size_t> stacks(4);
    runSlicesOnThreads(4, [&](unsigned i) {
        pthread_attr_t attributes;
        if (i == 0 || ::pthread_getattr_np(::pthread_self(), &attributes) != 0)
            return;
        ::pthread_attr_getstacksize(&attributes, &stacks[i]);
        ::pthread_attr_destroy(&attributes);
    });
    for (unsigned i = 1; i < stacks.size(); ++i)
        EXPECT_EQ(stacks[i], SliceStackSize) << i;
}

// A failure reaches the caller once every slice has ended; of several, the
// one of the earliest slice, whichever thread failed first.
TEST(SlicesOnThreads, TheEarliestSliceThatFailedIsThrownOnceAllHaveEnded)
{
    std::vector<std::atomic<int>> runs(6);
    try {
        runSlicesOnThreads(6, [&](unsigned i) {
            ++runs[i];
            if (i == 2 || i == 4 || i == 5)
                throw std::runtime_error("slice " + std::to_string(i));
        });
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_EQ(std::string(failure.what()), "slice 2");
    }
    for (const auto& count : runs)
        EXPECT_EQ(count, 1);
    EXPECT_NO_THROW(runSlicesOnThreads(3, [](unsigned) {}));
}

// A thread pinned to one core, as taskset pins a program, counts one.
TEST(SlicesOnThreads, UsableCoresFollowTheAffinityMask)
{
    cpu_set_t all;
    ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(usableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
    int first = 0;
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(usableCores(), 1u);
    ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
}

} // namespace
} // namespace morvane::framework
