/*
 * Tests Registry, the file-backed store of case-insensitive keys, together with
 * registerInProcessClass, which writes into it. Each fixture test works inside its own temporary
 * folder, which is cleared before the test and removed after it. The tests check several things:
 * reading a missing file, how updates reach disk, rewriting in place when the folder cannot take
 * new files, and concurrent updates from several processes. They also check how registration keeps
 * a ProgID's existing value while replacing the class entries, and how the default path follows
 * the environment.
 */
#include "automation/registry.h"
#include "automation/server_registration.h"
#include "framework/file_exception.h"
#include "framework/tests/saved_through_file_save.h"
#include "framework/tests/unprivileged_run.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace morvane::automation;

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and test name keep concurrent test runs, and the tests of one run, out of
        // each other's folders; remove_all clears whatever an earlier run left behind.
        directory_ = std::filesystem::temp_directory_path() /
                     ("morvane-registry-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    // Nothing creates "sub", so the first update has to make the missing folders itself.
    std::string path() const { return (directory_ / "sub" / "registry").string(); }

    std::filesystem::path directory_;
};

} // namespace

TEST_F(RegistryTest, MissingFileIsEmptyAndUpdatesCreateIt)
{
    Registry registry(path());
    // A file that does not exist yet reads as an empty set of entries rather than as an error.
    EXPECT_TRUE(registry.load().empty());
    registry.update([](Registry::Entries& entries) { entries["A\\B"] = "value with\ttab and %"; });
    // Written as "A\\B" and read back as "a\\b", so keys match without regard to case; the tab and
    // the percent sign come back unchanged.
    EXPECT_EQ(registry.value("a\\b"), "value with\ttab and %");
    // "A" is only the leading part of a stored key, not a key of its own, so it has no value.
    EXPECT_FALSE(registry.value("A"));
    // Nothing beside it: the lock is taken on the registry itself.
    EXPECT_EQ(morvane::framework::test_support::directoryEntries(directory_ / "sub"),
              std::set<std::string>{"registry"});
}

TEST_F(RegistryTest, UpdatesGoThroughTheFrameworksSave)
{
    // Unlike the other tests, the folder exists before the registry is used.
    std::filesystem::create_directories(directory_);
    const std::filesystem::path file = directory_ / "registry";
    Registry registry(file.string());
    // The update runs inside the helper, which checks that the file was written through the
    // framework's file save.
    morvane::framework::test_support::expectSavedThroughFileSave(
        file, [&] { registry.update([](Registry::Entries& entries) { entries["A"] = "B"; }); });
    EXPECT_EQ(registry.value("A"), "B");
}

TEST_F(RegistryTest, AFolderWhereNoFileCanBeMadeIsWrittenInPlace)
{
    const std::filesystem::path folder = directory_ / "locked";
    const std::string file = (folder / "registry").string();
    std::filesystem::create_directories(folder);
    Registry(file).update([](Registry::Entries& entries) { entries["A"] = "1"; });
    // The file stays writable by anyone, but the folder becomes read-and-enter only (0555), so no
    // new file can be made beside the registry.
    std::filesystem::permissions(file, std::filesystem::perms(0666));
    std::filesystem::permissions(folder, std::filesystem::perms(0555));
    // The inode shows afterwards whether the same file was rewritten or replaced by a new one.
    const auto inodeOf = [&file] {
        struct stat status
        {
        };
        ::stat(file.c_str(), &status);
        return status.st_ino;
    };
    const ino_t inode = inodeOf();

    // Run as an unprivileged user, because root could create files in the folder despite its
    // permissions; the child reports 0 on success or the FileException cause as a number.
    const std::optional<int> result = morvane::framework::test_support::runUnprivileged([&file] {
        try {
            Registry(file).update([](Registry::Entries& entries) { entries["B"] = "2"; });
            return 0;
        } catch (const morvane::framework::FileException& failure) {
            return static_cast<int>(failure.cause());
        }
    });
    // The folder is made writable again before any assertion can end the test, so TearDown can
    // still remove it.
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    ASSERT_TRUE(result) << "no unprivileged user to register as";
    EXPECT_EQ(*result, 0);
    EXPECT_EQ(Registry(file).value("A"), "1");
    EXPECT_EQ(Registry(file).value("B"), "2");
    EXPECT_EQ(morvane::framework::test_support::directoryEntries(folder),
              std::set<std::string>{"registry"});
    // An unchanged inode means the update wrote into the existing file instead of replacing it.
    EXPECT_EQ(inodeOf(), inode);
}

// Each update reads, changes and writes the whole file under the lock: no
// process loses what another wrote in between.
TEST_F(RegistryTest, UpdatesFromSeveralProcessesAtOnceLoseNothing)
{
    // Four processes with ten updates each write 40 distinct keys, "0\\0" through "3\\9".
    constexpr int Processes = 4;
    constexpr int UpdatesEach = 10;
    std::vector<pid_t> children;
    for (int process = 0; process < Processes; ++process) {
        const pid_t child = ::fork();
        // The child leaves through _exit, so it does not run the exit handlers it inherited from
        // the test process; status 1 means one of its updates threw.
        if (child == 0) {
            Registry registry(path());
            for (int update = 0; update < UpdatesEach; ++update) {
                const std::string key = std::to_string(process) + "\\" + std::to_string(update);
                try {
                    registry.update([&key](Registry::Entries& entries) { entries[key] = "x"; });
                } catch (...) {
                    ::_exit(1);
                }
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = -1;
        ::waitpid(child, &status, 0);
        // Each child must have exited normally with status 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // All 40 keys must be present; an update written over a stale read would leave fewer.
    EXPECT_EQ(Registry(path()).load().size(), std::size_t{Processes * UpdatesEach});
}

TEST_F(RegistryTest, ServerRegistrationKeepsForeignNamesAndRewritesTheRest)
{
    Registry registry(path());
    const Guid clsid = Guid::fromText("{38E0343B-8FAF-11CF-BB20-444553540000}");
    const std::string classKey = "CLSID\\{38E0343B-8FAF-11CF-BB20-444553540000}";
    // Seeds a descriptive value under the ProgID key and an old server path for the class.
    registry.update([&](Registry::Entries& entries) {
        entries["PALVERO.CSOUND"] = "A descriptive name";
        entries[classKey + "\\InProcServer32"] = "/old/libpalvero.so";
    });
    registerInProcessClass(registry, "PALVERO.CSOUND", clsid, "/new/libpalvero.so");
    // Registering a second time must leave the same entries, so registration can be repeated.
    registerInProcessClass(registry, "PALVERO.CSOUND", clsid, "/new/libpalvero.so");

    const Registry::Entries entries = registry.load();
    // Five entries: the two seeded keys, plus the class name, ProgID\\CLSID and the class's
    // ProgID.
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.at("PALVERO.CSOUND"), "A descriptive name");
    EXPECT_EQ(entries.at(classKey), "PALVERO.CSOUND");
    EXPECT_EQ(entries.at("PALVERO.CSOUND\\CLSID"), "{38E0343B-8FAF-11CF-BB20-444553540000}");
    EXPECT_EQ(entries.at(classKey + "\\ProgID"), "PALVERO.CSOUND");
    // The old server path is replaced by the new one.
    EXPECT_EQ(entries.at(classKey + "\\InProcServer32"), "/new/libpalvero.so");
}

// Not a fixture test; these variables are set for the whole test process.
TEST(RegistryPath, FollowsTheEnvironment)
{
    ::setenv("MORVANE_REGISTRY", "/x/registry", 1);
    // MORVANE_REGISTRY is used as given when set.
    EXPECT_EQ(Registry::defaultPath(), "/x/registry");
    ::unsetenv("MORVANE_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    // Without MORVANE_REGISTRY, the path is XDG_CONFIG_HOME followed by morvane/registry.
    EXPECT_EQ(Registry::defaultPath(), "/cfg/morvane/registry");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/u", 1);
    // With neither variable set, the path falls back to HOME/.config/morvane/registry.
    EXPECT_EQ(Registry::defaultPath(), "/home/u/.config/morvane/registry");
}
