/*
 * Checks File, a wrapper over a POSIX descriptor, against what these tests require. Failed opens
 * throw a FileException whose cause, file name and message are compared with fileCauseMessage. The
 * three open modes must keep, create or empty a file, and reads may come up short only at the end.
 * Closed or moved-from objects must refuse every operation with InvalidFile. Each FileTest gets a
 * fresh TemporaryDirectory, and files are prepared and read back with plain streams so the checks
 * do not depend on File itself. A last test ties fileCreationMask to the process umask.
 */
#include "framework/file.h"
#include "framework/file_creation_mask.h"
#include "framework/file_exception.h"
#include "temporary_directory.h"

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

namespace morvane::framework {
namespace {

using test_support::TemporaryDirectory;

// Binary mode writes the bytes unchanged; the temporary stream flushes and closes at the end of
// the statement.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file into a string, byte for byte, up to its end.
std::string readText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

// Returns the cause of the FileException the action throws, or FileCause::None when it returns
// normally; any other exception passes through and fails the test.
FileCause causeOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const FileException& exception) {
        return exception.cause();
    }
    return FileCause::None;
}

class FileTest : public ::testing::Test
{
protected:
    TemporaryDirectory directory;
};

TEST_F(FileTest, OpenFailuresNameThePathAndTellTheCause)
{
    writeText(directory.file("plain"), "x");
    // One failing open: the path and mode to try, and the cause the exception must report.
    struct Case
    {
        std::string path;
        OpenMode mode;
        FileCause cause;
        // The name the message gives, when not the path's: a missing folder.
        std::string named = {};
    };
    // Covers a missing file under both read modes, a create inside a folder that does not exist
    // (the message names that folder), a path that runs through a regular file, opening the
    // directory itself for writing, and a 300-character name, longer than common file-name limits.
    const std::vector<Case> cases = {
        {directory.file("missing"), OpenMode::ReadOnly, FileCause::FileNotFound},
        {directory.file("missing"), OpenMode::ReadWrite, FileCause::FileNotFound},
        {directory.file("no-dir/new"), OpenMode::CreateReadWrite, FileCause::FileNotFound,
         directory.file("no-dir")},
        {directory.file("plain/below"), OpenMode::ReadOnly, FileCause::BadPath},
        {directory.path().string(), OpenMode::ReadWrite, FileCause::AccessDenied},
        {directory.file(std::string(300, 'n')), OpenMode::CreateReadWrite, FileCause::BadPath},
    };
    for (const Case& c : cases) {
        try {
            File::open(c.path, c.mode);
            // Reached only if the open returned; the loop carries on so every case is reported.
            ADD_FAILURE() << c.path << " opened";
        } catch (const FileException& exception) {
            EXPECT_EQ(exception.cause(), c.cause) << c.path;
            // fileName stays the requested path even when the message names the missing folder.
            EXPECT_EQ(exception.fileName(), c.path);
            EXPECT_EQ(exception.message(),
                      fileCauseMessage(c.cause, c.named.empty() ? c.path : c.named));
        }
    }
}

TEST_F(FileTest, ModesKeepCreateOrEmptyTheFile)
{
    const std::string path = directory.file("song.osc");
    writeText(path, "original");

    File readOnly = File::open(path, OpenMode::ReadOnly);
    // 8 is the length of "original"; the read-only handle must refuse writes with InvalidFile.
    EXPECT_EQ(readOnly.size(), 8);
    EXPECT_EQ(causeOf([&] { readOnly.write("x", 1); }), FileCause::InvalidFile);

    File readWrite = File::open(path, OpenMode::ReadWrite);
    // ReadWrite starts at offset 0 without truncating, so one byte replaces the first and
    // "original" becomes "Original".
    readWrite.write("O", 1);
    readWrite.close();
    EXPECT_EQ(readText(path), "Original");

    // CreateReadWrite on an existing file empties it.
    File::open(path, OpenMode::CreateReadWrite).close();
    EXPECT_EQ(readText(path), "");

    const std::string created = directory.file("new.osc");
    // The expected 0640 is 0666 with the mask 027 cleared; the old mask is put back before any
    // assertion can end the test.
    const mode_t previousMask = ::umask(027);
    File::open(created, OpenMode::CreateReadWrite).close();
    ::umask(previousMask);
    struct stat status
    {
    };
    ASSERT_EQ(::stat(created.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(FileTest, DescriptorIsClosedOnExec)
{
    writeText(directory.file("a"), "");
    const File file = File::open(directory.file("a"), OpenMode::ReadOnly);
    // FD_CLOEXEC keeps the descriptor from passing into programs started with exec.
    EXPECT_NE(::fcntl(file.descriptor(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST_F(FileTest, ReadsShortOnlyAtTheEnd)
{
    const std::string path = directory.file("data");
    File file = File::open(path, OpenMode::CreateReadWrite);
    const std::string content = "0123456789";
    file.write(content.data(), content.size());
    EXPECT_EQ(file.position(), 10);
    EXPECT_EQ(file.size(), 10);

    EXPECT_EQ(file.seek(2, Whence::Begin), 2);
    char buffer[16] = {};
    EXPECT_EQ(file.read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "234");
    // Reading "234" left the offset at 5; skipping one more byte gives 6.
    EXPECT_EQ(file.seek(1, Whence::Current), 6);
    // Asking for 16 bytes with 4 left returns 4, a short read only because the end was reached;
    // the next read returns 0.
    EXPECT_EQ(file.read(buffer, sizeof buffer), 4u);
    EXPECT_EQ(std::string(buffer, 4), "6789");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.seek(-1, Whence::End), 9);
    // Seeking past the end is allowed (offset 15 on a 10-byte file), and reading there returns 0.
    EXPECT_EQ(file.seek(5, Whence::End), 15);
    EXPECT_EQ(file.read(buffer, 1), 0u);
}

TEST_F(FileTest, SeekBeforeTheBeginningFails)
{
    writeText(directory.file("a"), "abc");
    File file = File::open(directory.file("a"), OpenMode::ReadOnly);
    try {
        file.seek(-1, Whence::Begin);
        FAIL() << "seek succeeded";
    } catch (const FileException& exception) {
        EXPECT_EQ(exception.cause(), FileCause::BadSeek);
        EXPECT_EQ(exception.message(), "Seek failed on " + directory.file("a"));
    }
    // The failed seek leaves the position where it was.
    EXPECT_EQ(file.position(), 0);
}

TEST_F(FileTest, WritingToAFullDeviceReportsDiskFull)
{
    // /dev/full accepts the open and fails every write with ENOSPC, which must come back as
    // DiskFull.
    File full = File::open("/dev/full", OpenMode::ReadWrite);
    EXPECT_EQ(causeOf([&] { full.write("abc", 3); }), FileCause::DiskFull);
}

TEST_F(FileTest, ClosedAndMovedFromFilesRefuseWork)
{
    writeText(directory.file("a"), "abc");
    File file = File::open(directory.file("a"), OpenMode::ReadOnly);
    File moved = std::move(file);
    // The moved-from File reports closed, and the path travels with the descriptor.
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(moved.isOpen());
    EXPECT_EQ(moved.path(), directory.file("a"));

    char byte = 0;
    EXPECT_EQ(moved.read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'a');
    moved.close();
    // A second close is harmless.
    moved.close();
    EXPECT_FALSE(moved.isOpen());

    // Every operation on the closed file, position and size included, must throw InvalidFile.
    const std::vector<std::function<void()>> actions = {
        [&] { moved.read(&byte, 1); },
        [&] { moved.write(&byte, 1); },
        [&] { moved.seek(0, Whence::Begin); },
        [&] { moved.position(); },
        [&] { moved.size(); },
    };
    for (const auto& action : actions) {
        EXPECT_EQ(causeOf(action), FileCause::InvalidFile);
    }
}

TEST_F(FileTest, MoveAssignmentClosesTheFileItReplaces)
{
    writeText(directory.file("a"), "a");
    writeText(directory.file("b"), "b");
    File first = File::open(directory.file("a"), OpenMode::ReadOnly);
    const int firstDescriptor = first.descriptor();
    // Assigning over an open File must close its old descriptor.
    first = File::open(directory.file("b"), OpenMode::ReadOnly);
    EXPECT_EQ(first.path(), directory.file("b"));
    // The new open could reuse the freed number; if it did, the fcntl check would test the new
    // file.
    ASSERT_NE(first.descriptor(), firstDescriptor);
    EXPECT_EQ(::fcntl(firstDescriptor, F_GETFD), -1) << "the replaced descriptor is still open";
}

TEST(FileCreationMask, IsTheProcesssUmaskWhichItLeavesAsItWas)
{
    // umask is read only by setting it, so each round sets a mask, reads it through
    // fileCreationMask, then sets it again and expects the same value back.
    const mode_t previousMask = ::umask(022);
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{027}, mode_t{077}, mode_t{0777}}) {
        ::umask(mask);
        EXPECT_EQ(fileCreationMask(), mask) << std::oct << mask;
        EXPECT_EQ(::umask(mask), mask) << std::oct << mask;
    }
    ::umask(previousMask);
}

} // namespace
} // namespace morvane::framework
