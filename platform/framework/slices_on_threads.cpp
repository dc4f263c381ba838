#include "framework/slices_on_threads.h"

#include <algorithm>
#include <memory>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace morvane::framework {

namespace {

// The stacks of the threads of one run, each above a page that stays
// inaccessible, so that a stack that overflows faults instead of writing
// into the next one.
class SliceStacks
{
public:
    explicit SliceStacks(unsigned count) : m_bytes(count * stride())
    {
        if (count == 0)
            return;
        void* pages = ::mmap(nullptr, m_bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            return;
        m_pages = static_cast<char*>(pages);
        while (m_usable < count &&
               ::mprotect(stack(m_usable), SliceStackSize, PROT_READ | PROT_WRITE) == 0)
            ++m_usable;
    }
    ~SliceStacks()
    {
        if (m_pages != nullptr)
            ::munmap(m_pages, m_bytes);
    }
    SliceStacks(const SliceStacks&) = delete;
    SliceStacks& operator=(const SliceStacks&) = delete;

    // The stacks that could be mapped.
    unsigned count() const { return m_usable; }
    // The lowest address of a stack.
    char* stack(unsigned i) const { return m_pages + i * stride() + guardSize(); }

private:
    static std::size_t guardSize() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
    static std::size_t stride() { return guardSize() + SliceStackSize; }

    std::size_t m_bytes;
    char* m_pages = nullptr;
    unsigned m_usable = 0;
};

struct SliceStart
{
    void (*runSlice)(void*, unsigned);
    void* context;
    unsigned slice;
};

void* startSlice(void* start)
{
    const auto& slice = *static_cast<const SliceStart*>(start);
    slice.runSlice(slice.context, slice.slice);
    return nullptr;
}

// Starts a thread for the slice on the given stack; false when none starts.
bool startThread(pthread_t& thread, SliceStart& start, char* stack)
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    const bool started = ::pthread_attr_setstack(&attributes, stack, SliceStackSize) == 0 &&
                         ::pthread_create(&thread, &attributes, startSlice, &start) == 0;
    ::pthread_attr_destroy(&attributes);
    return started;
}

} // namespace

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

void runSliceFunctionOnThreads(unsigned slices, void (*runSlice)(void*, unsigned),
                               void* context) noexcept
{
    if (slices == 0)
        return;
    const SliceStacks stacks(slices - 1);
    const std::unique_ptr<SliceStart[]> starts(new (std::nothrow) SliceStart[stacks.count()]);
    const std::unique_ptr<pthread_t[]> threads(new (std::nothrow) pthread_t[stacks.count()]);
    unsigned started = 0;
    while (starts && threads && started < stacks.count()) {
        starts[started] = {runSlice, context, started + 1};
        if (!startThread(threads[started], starts[started], stacks.stack(started)))
            break;
        ++started;
    }
    runSlice(context, 0);
    for (unsigned i = started + 1; i < slices; ++i)
        runSlice(context, i);
    for (unsigned i = 0; i < started; ++i)
        ::pthread_join(threads[i], nullptr);
}

} // namespace morvane::framework
