/*
 * Tests writeWholeFileAtomically and AtomicFile against real files in a fresh TemporaryDirectory
 * per test. A new file gets the mode the umask allows, a replaced file keeps its mode, a relative
 * path resolves against the current directory, and a failure throws a FileException naming the
 * target. Most tests count directory entries to show that no temporary file is left behind. An
 * uncommitted AtomicFile leaves the destination untouched, and while it is open exactly one extra
 * entry exists.
 */
#include "framework/atomic_file.h"
#include "framework/file_exception.h"
#include "temporary_directory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace morvane::framework {
namespace {

using test_support::TemporaryDirectory;

// Reads in binary through stream iterators so embedded zero bytes survive; a file that cannot be
// opened yields an empty string.
std::string readText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

mode_t permissionsOf(const std::string& path)
{
    // Zero-initialised, so a failed stat makes the helper return 0 after recording the failure.
    struct stat status
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Keeps the permission bits, including setuid, setgid and sticky, and drops the file-type
    // bits.
    return status.st_mode & 07777;
}

std::size_t entryCount(const std::filesystem::path& directory)
{
    // The directory iterator skips "." and "..", so the count is the number of real entries.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(directory),
                                                  std::filesystem::directory_iterator()));
}

class AtomicFileTest : public ::testing::Test
{
protected:
    TemporaryDirectory directory;
};

TEST_F(AtomicFileTest, CreatesTheFileWithTheUsualPermissions)
{
    const std::string path = directory.file("song.osc");
    // The length is given explicitly because a plain literal would stop at the first zero byte; 16
    // keeps all of them.
    const std::string bytes("score\0with\0zeros", 16);
    // Fixing the mask at 022 makes the expected 0644 independent of the mask the runner inherited,
    // and the old mask is put back at once.
    const mode_t previousMask = ::umask(022);
    writeWholeFileAtomically(path, bytes);
    ::umask(previousMask);

    EXPECT_EQ(readText(path), bytes);
    EXPECT_EQ(permissionsOf(path), 0644u);
    EXPECT_EQ(entryCount(directory.path()), 1u);
}

TEST_F(AtomicFileTest, ReplacesContentAndKeepsPermissions)
{
    const std::string path = directory.file("song.osc");
    // The old content is 100000 bytes and the new one 5, so any leftover tail of the old file
    // would show up in the read.
    writeWholeFileAtomically(path, std::string(100000, 'a'));
    ::chmod(path.c_str(), 0600);

    writeWholeFileAtomically(path, "short");
    EXPECT_EQ(readText(path), "short");
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(entryCount(directory.path()), 1u);
}

TEST_F(AtomicFileTest, RelativePathLandsInTheCurrentDirectory)
{
    const auto previous = std::filesystem::current_path();
    // The current directory is process-wide, so it is restored before anything else runs.
    std::filesystem::current_path(directory.path());
    writeWholeFileAtomically("relative.osc", "r");
    std::filesystem::current_path(previous);
    EXPECT_EQ(readText(directory.file("relative.osc")), "r");
}

TEST_F(AtomicFileTest, FailureNamesTheTargetAndLeavesNoTemporaryFile)
{
    std::filesystem::create_directory(directory.file("folder"));
    std::filesystem::create_directory(directory.file("folder/inside"));
    struct Case
    {
        std::string path;
        FileCause cause;
    };
    // A directory as the target is refused as AccessDenied, and a missing parent directory gives
    // FileNotFound.
    const Case cases[] = {
        {directory.file("folder"), FileCause::AccessDenied},
        {directory.file("missing/song.osc"), FileCause::FileNotFound},
    };
    for (const Case& c : cases) {
        try {
            writeWholeFileAtomically(c.path, "data");
            ADD_FAILURE() << c.path << " was written";
        } catch (const FileException& exception) {
            EXPECT_EQ(exception.cause(), c.cause) << c.path;
            EXPECT_EQ(exception.fileName(), c.path);
        }
    }
    // Only "folder" remains at the top and only "inside" within it, so neither failure left a
    // temporary file.
    EXPECT_EQ(entryCount(directory.path()), 1u);
    EXPECT_EQ(entryCount(directory.file("folder")), 1u);
}

TEST_F(AtomicFileTest, DestinationChangesOnlyOnCommit)
{
    const std::string path = directory.file("song.osc");
    writeWholeFileAtomically(path, "old");
    {
        // Destroyed without commit, so the bytes written here never reach the destination.
        AtomicFile abandoned(path);
        abandoned.file().write("never", 5);
    }
    EXPECT_EQ(readText(path), "old");
    EXPECT_EQ(entryCount(directory.path()), 1u);

    AtomicFile replacement(path);
    EXPECT_EQ(replacement.destination(), path);
    replacement.file().write("new content", 11);
    EXPECT_EQ(readText(path), "old");
    // Two entries are present: the untouched destination and the pending temporary file.
    EXPECT_EQ(entryCount(directory.path()), 2u);
    replacement.commit();
    EXPECT_EQ(readText(path), "new content");
    EXPECT_EQ(entryCount(directory.path()), 1u);
}

} // namespace
} // namespace morvane::framework
