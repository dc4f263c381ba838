// A local server program for the transport tests: it serves
// "MORVANE.LOCALTEST" objects whose members show where and how they run.

#include "automation/dispatch_object.h"
#include "automation/local_server.h"
#include "automation/server_module.h"
#include "framework/cancellation.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <unistd.h>

using namespace morvane::automation;

namespace {

// TestClassId is both the class the factory is registered under and the class served in main;
// TestInterfaceId is the dispatch interface every object reports.
constexpr Guid TestClassId = Guid::fromText("{6D0A3E21-5B7C-4F7E-9B1A-2C3D4E5F6A7B}");
constexpr Guid TestInterfaceId = Guid::fromText("{6D0A3E22-5B7C-4F7E-9B1A-2C3D4E5F6A7B}");

// Shared by every object in this server process: the constructor adds one and the destructor takes
// one away, so LiveObjects shows whether the objects a caller made were released.
std::atomic<std::int32_t> liveObjects{0};
// Counts pause calls ended by cancellation for the whole process, so any object can report a pause
// that a different object abandoned.
std::atomic<std::int32_t> abandonedPauses{0};

class LocalTestObject final : public DispatchObject
{
public:
    LocalTestObject() { ++liveObjects; }
    ~LocalTestObject() override { --liveObjects; }

    // The server's own process id, so a caller can compare it with its own and tell which process
    // an object runs in.
    std::int32_t pid() { return static_cast<std::int32_t>(::getpid()); }
    std::int32_t live() { return liveObjects; }
    std::string echo(std::string text) { return text; }
    double twice(double value) { return 2 * value; }
    // Unlike the other methods, both parameters are references and are written here.
    void swap(std::int32_t& a, std::int32_t& b) { std::swap(a, b); }
    void append(std::string& text, std::string suffix) { text += suffix; }
    std::string currentDirectory()
    {
        char buffer[4096];
        // If getcwd fails, for example because the path does not fit in 4096 bytes, the result is
        // an empty string.
        return ::getcwd(buffer, sizeof buffer) ? buffer : "";
    }
    std::string environment(std::string name)
    {
        const char* value = std::getenv(name.c_str());
        // An unset variable and a variable set to an empty value both come back as "".
        return value ? value : "";
    }
    // Always throws an AutomationException with code 1234, so a caller can see how a code and
    // message reach it.
    void fail() { throw AutomationException(1234, "Failed on purpose."); }
    std::int32_t value() { return m_value; }
    void setValue(std::int32_t value) { m_value = value; }
    // A long call: waits, giving way to a cancellation request every
    // millisecond as long loops do; true when it waited the whole time.
    bool pause(std::int32_t milliseconds)
    {
        // The end is fixed on the steady clock, so a change of the wall clock neither shortens nor
        // stretches the wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        std::fprintf(stderr, "pausing for %d ms\n", milliseconds);
        try {
            while (std::chrono::steady_clock::now() < end) {
                // Checked before every 1 ms sleep, so a pause of 5000 ms that is cancelled stops
                // within about a millisecond instead of running on.
                morvane::framework::throwIfCancelled();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        } catch (const morvane::framework::WorkCancelled&) {
            // Counted before the rethrow, so the cancellation still reaches the caller and
            // AbandonedPauses shows that it happened.
            ++abandonedPauses;
            throw;
        }
        return true;
    }
    std::int32_t abandoned() { return abandonedPauses; }

protected:
    const MemberTable& memberTable() const override
    {
        // A function-local static, built on the first call and shared by every object; each entry
        // binds a dispatch name to a member function.
        static const MemberTable table{
            property<&LocalTestObject::pid, &LocalTestObject::setValue>("Pid"),
            property<&LocalTestObject::live, &LocalTestObject::setValue>("LiveObjects"),
            method<&LocalTestObject::echo>("Echo"),
            method<&LocalTestObject::twice>("Twice"),
            method<&LocalTestObject::swap>("Swap"),
            method<&LocalTestObject::append>("Append"),
            method<&LocalTestObject::currentDirectory>("CurrentDirectory"),
            method<&LocalTestObject::environment>("Environment"),
            method<&LocalTestObject::fail>("Fail"),
            property<&LocalTestObject::value, &LocalTestObject::setValue>("Value"),
            method<&LocalTestObject::pause>("Pause"),
            property<&LocalTestObject::abandoned, &LocalTestObject::setValue>("AbandonedPauses"),
        };
        return table;
    }
    const Guid& dispatchInterfaceId() const override { return TestInterfaceId; }

private:
    std::int32_t m_value = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Without -Embedding as the first argument, the program exits with 2 and serves nothing.
    if (argc < 2 || std::string_view(argv[1]) != "-Embedding")
        return 2;
    ServerModule module;
    // The factory makes a new LocalTestObject for each object a client asks for, under the name
    // MORVANE.LOCALTEST and TestClassId.
    ObjectFactory factory(module, "MORVANE.LOCALTEST", TestClassId,
                          [] { return new LocalTestObject; });
    // Serving blocks here; its status becomes the exit status of the process.
    return serveLocalServerClass(TestClassId, factory);
}
