/*
 * Tests that saving a whole file acts as a plain open for writing would, as seen by its user:
 * links are followed, permissions, owner, group and inode are kept, and failures leave the old
 * content and no extra directory entries. The main test is a table of SaveCase entries, each run
 * in a fresh TemporaryDirectory: prepare builds the files and gives the path, the Saver picks who
 * saves and under what limit, the returned FileCause is compared, then check looks at what is
 * left. A case's prepare always runs before its check, so values captured by reference in prepare
 * (inode, owner, group) can be read back in check. Later tests cover creation, replacement,
 * relative paths, failure messages and the two-step FileSave with its commit.
 */
#include "framework/file_exception.h"
#include "framework/file_save.h"
#include "framework/tests/file_size_limit.h"
#include "framework/tests/saved_through_file_save.h"
#include "framework/tests/unprivileged_run.h"
#include "temporary_directory.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::framework {
namespace {

namespace fs = std::filesystem;
using test_support::runUnprivileged;
using test_support::TemporaryDirectory;
using test_support::wholeFileText;

// Keeps the setuid, setgid and sticky bits as well as rwx, so a save that added or dropped any of
// them is caught; stat follows symbolic links.
mode_t permissionsOf(const std::string& path)
{
    struct stat status
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// lstat looks at a symbolic link itself rather than its target; the hard-link and in-place checks
// compare inodes taken through this.
struct stat statusOf(const std::string& path)
{
    struct stat status
    {
    };
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status;
}

std::size_t entryCount(const fs::path& directory)
{
    return test_support::directoryEntries(directory).size();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Turns a save into its outcome, None on success, so it can be compared as a value and carried as
// an int out of runUnprivileged; exceptions other than FileException pass through.
FileCause causeOfSaving(const std::string& path, const std::string& bytes)
{
    try {
        saveWholeFile(path, bytes);
        return FileCause::None;
    } catch (const FileException& failure) {
        return failure.cause();
    }
}

// Selects how the loop in BehavesLikeAPlainOpenForWriting runs the save for a case.
enum class Saver
{
    ThisUser,
    // Permissions must hold: "nobody" when the tests run as root.
    UnprivilegedUser,
    // A file may grow no larger than 4 bytes: the disk is full.
    FullDisk,
};

struct SaveCase
{
    const char* name;
    // Prepares the directory; gives the path to save to.
    std::function<std::string(const TemporaryDirectory&)> prepare;
    Saver saver;
    FileCause cause;
    std::function<void(const TemporaryDirectory&)> check;
};

constexpr const char* Old = "old";
constexpr const char* New = "new content";

TEST(FileSave, BehavesLikeAPlainOpenForWriting)
{
    // The mask can only be read by setting it, so 022 is set and the previous value put straight
    // back; the dangling-link check expects 0666 without it, e.g. 0644 under mask 022.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // Shared between a case's preparation and its check.
    ino_t inode = 0;
    // Captured by reference in the other-owner case's prepare and compared in its check.
    uid_t owner = 0;
    gid_t group = 0;

    // Each case's check also counts directory entries where it can, which shows that no scratch
    // file was left next to the target.
    const SaveCase cases[] = {
        {"read-only file",
         [](const TemporaryDirectory& d) {
             writeText(d.file("ro.osc"), Old);
             fs::permissions(d.file("ro.osc"), fs::perms(0444));
             return d.file("ro.osc");
         },
         Saver::UnprivilegedUser, FileCause::AccessDenied,
         [](const TemporaryDirectory& d) {
             EXPECT_EQ(wholeFileText(d.file("ro.osc")), Old);
             EXPECT_EQ(permissionsOf(d.file("ro.osc")), 0444u);
             EXPECT_EQ(entryCount(d.path()), 1u);
         }},
        {"symbolic link",
         [](const TemporaryDirectory& d) {
             writeText(d.file("real.osc"), Old);
             fs::create_symlink("real.osc", d.file("link.osc"));
             return d.file("link.osc");
         },
         Saver::ThisUser, FileCause::None,
         [](const TemporaryDirectory& d) {
             EXPECT_EQ(fs::read_symlink(d.file("link.osc")), "real.osc");
             EXPECT_EQ(wholeFileText(d.file("real.osc")), New);
             EXPECT_EQ(entryCount(d.path()), 2u);
         }},
        {"dangling symbolic link",
         [](const TemporaryDirectory& d) {
             fs::create_directory(d.file("sub"));
             // The link points at a file that does not exist yet, so the save must create it
             // through the link, inside sub, and keep the link itself.
             fs::create_symlink("sub/new.osc", d.file("link.osc"));
             return d.file("link.osc");
         },
         Saver::ThisUser, FileCause::None,
         [mask](const TemporaryDirectory& d) {
             EXPECT_TRUE(fs::is_symlink(d.file("link.osc")));
             EXPECT_EQ(wholeFileText(d.file("sub/new.osc")), New);
             EXPECT_EQ(permissionsOf(d.file("sub/new.osc")), 0666u & ~mask);
             EXPECT_EQ(entryCount(d.file("sub")), 1u);
         }},
        {"hard link",
         [&inode](const TemporaryDirectory& d) {
             writeText(d.file("a.osc"), Old);
             fs::create_hard_link(d.file("a.osc"), d.file("b.osc"));
             // Recorded before the save; the check requires the same inode and two links
             // afterwards, so b.osc, the other name, sees the new content.
             inode = statusOf(d.file("a.osc")).st_ino;
             return d.file("a.osc");
         },
         Saver::ThisUser, FileCause::None,
         [&inode](const TemporaryDirectory& d) {
             EXPECT_EQ(statusOf(d.file("a.osc")).st_ino, inode);
             EXPECT_EQ(statusOf(d.file("a.osc")).st_nlink, 2u);
             EXPECT_EQ(wholeFileText(d.file("b.osc")), New);
             EXPECT_EQ(entryCount(d.path()), 2u);
         }},
        {"writable file in a read-only directory",
         [&inode](const TemporaryDirectory& d) {
             fs::create_directory(d.file("locked"));
             writeText(d.file("locked/doc.osc"), "old content, longer than the new one");
             fs::permissions(d.file("locked/doc.osc"), fs::perms(0666));
             // Made read-only after the file is made writable, so nothing new can be created
             // beside the file and the save has to write it in place; the old content is longer
             // than the new one, so the exact text in the check also shows it was cut short.
             fs::permissions(d.file("locked"), fs::perms(0555));
             inode = statusOf(d.file("locked/doc.osc")).st_ino;
             return d.file("locked/doc.osc");
         },
         Saver::UnprivilegedUser, FileCause::None,
         [&inode](const TemporaryDirectory& d) {
             EXPECT_EQ(wholeFileText(d.file("locked/doc.osc")), New);
             EXPECT_EQ(statusOf(d.file("locked/doc.osc")).st_ino, inode);
             EXPECT_EQ(entryCount(d.file("locked")), 1u);
             // Gives the directory its write permission back so that TemporaryDirectory can remove
             // it.
             fs::permissions(d.file("locked"), fs::perms(0755));
         }},
        {"mode 0640",
         [](const TemporaryDirectory& d) {
             writeText(d.file("private.osc"), Old);
             fs::permissions(d.file("private.osc"), fs::perms(0640));
             return d.file("private.osc");
         },
         Saver::ThisUser, FileCause::None,
         [](const TemporaryDirectory& d) {
             EXPECT_EQ(wholeFileText(d.file("private.osc")), New);
             EXPECT_EQ(permissionsOf(d.file("private.osc")), 0640u);
             EXPECT_EQ(entryCount(d.path()), 1u);
         }},
        {"another owner and group",
         [&owner, &group](const TemporaryDirectory& d) {
             writeText(d.file("theirs.osc"), Old);
             // Only root can give a file away; anyone else keeps their own.
             if (const passwd* nobody = ::getpwnam("nobody"); nobody && ::geteuid() == 0) {
                 EXPECT_EQ(::chown(d.file("theirs.osc").c_str(), nobody->pw_uid, nobody->pw_gid),
                           0);
             }
             // Read after the possible chown, so the check holds both as root and as an ordinary
             // user who keeps their own ownership.
             owner = statusOf(d.file("theirs.osc")).st_uid;
             group = statusOf(d.file("theirs.osc")).st_gid;
             return d.file("theirs.osc");
         },
         Saver::ThisUser, FileCause::None,
         [&owner, &group](const TemporaryDirectory& d) {
             EXPECT_EQ(wholeFileText(d.file("theirs.osc")), New);
             EXPECT_EQ(statusOf(d.file("theirs.osc")).st_uid, owner);
             EXPECT_EQ(statusOf(d.file("theirs.osc")).st_gid, group);
         }},
        {"full disk",
         [](const TemporaryDirectory& d) {
             writeText(d.file("song.osc"), Old);
             return d.file("song.osc");
         },
         Saver::FullDisk, FileCause::DiskFull,
         [](const TemporaryDirectory& d) {
             // A save that runs out of room leaves the old bytes, and the single entry shows its
             // scratch file was removed.
             EXPECT_EQ(wholeFileText(d.file("song.osc")), Old);
             EXPECT_EQ(entryCount(d.path()), 1u);
         }},
        {"full device", [](const TemporaryDirectory&) { return std::string("/dev/full"); },
         Saver::ThisUser, FileCause::DiskFull, [](const TemporaryDirectory&) {}},
        {"directory in its place",
         [](const TemporaryDirectory& d) {
             // Saving onto a directory is refused as AccessDenied, and the check shows nothing was
             // created inside it.
             fs::create_directory(d.file("folder.osc"));
             return d.file("folder.osc");
         },
         Saver::ThisUser, FileCause::AccessDenied,
         [](const TemporaryDirectory& d) { EXPECT_EQ(entryCount(d.file("folder.osc")), 0u); }},
        {"missing directory", [](const TemporaryDirectory& d) { return d.file("none/song.osc"); },
         Saver::ThisUser, FileCause::FileNotFound,
         [](const TemporaryDirectory& d) { EXPECT_EQ(entryCount(d.path()), 0u); }},
    };

    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        const std::string path = c.prepare(directory);
        // Every branch below overwrites this; Generic only stands until then.
        FileCause cause = FileCause::Generic;
        if (c.saver == Saver::UnprivilegedUser) {
            // Lets the other user reach and write into the case's directory, so a refusal comes
            // from the file or a directory inside it, not from this one.
            fs::permissions(directory.path(), fs::perms(0777));
            // The cause comes back as an int and is cast back to FileCause; an empty result means
            // no user could be found to save as.
            const std::optional<int> result =
                runUnprivileged([&path] { return static_cast<int>(causeOfSaving(path, New)); });
            if (!result) {
                ADD_FAILURE() << "no unprivileged user to save as";
                continue;
            }
            cause = static_cast<FileCause>(*result);
        } else if (c.saver == Saver::FullDisk) {
            // The limit holds only for this block; 4 bytes is below the 11 bytes of New, so the
            // save fails partway and must report DiskFull.
            const test_support::FileSizeLimit fullDisk(4);
            cause = causeOfSaving(path, New);
        } else {
            cause = causeOfSaving(path, New);
        }
        EXPECT_EQ(cause, c.cause);
        c.check(directory);
    }
}

TEST(FileSave, CreatesTheFileWithTheUsualPermissions)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.osc");
    // The explicit length keeps the bytes after each zero, so all 16 must be written, not just
    // "score".
    const std::string bytes("score\0with\0zeros", 16);
    // Under mask 022 a new file made with 0666 gets 0644, which the check below expects.
    const mode_t previousMask = ::umask(022);
    saveWholeFile(path, bytes);
    ::umask(previousMask);

    EXPECT_EQ(wholeFileText(path), bytes);
    EXPECT_EQ(permissionsOf(path), 0644u);
    EXPECT_EQ(entryCount(directory.path()), 1u);
}

TEST(FileSave, ReplacesContentAndKeepsPermissions)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.osc");
    // A long first content then a short one shows the file is replaced rather than overwritten
    // from its start, and that the 0600 set in between survives.
    saveWholeFile(path, std::string(100000, 'a'));
    ::chmod(path.c_str(), 0600);

    saveWholeFile(path, "short");
    EXPECT_EQ(wholeFileText(path), "short");
    EXPECT_EQ(permissionsOf(path), 0600u);
    EXPECT_EQ(entryCount(directory.path()), 1u);
}

TEST(FileSave, RelativePathLandsInTheCurrentDirectory)
{
    TemporaryDirectory directory;
    const auto previous = fs::current_path();
    // The save is given a bare name, so it must resolve it against this directory and create its
    // scratch file there.
    fs::current_path(directory.path());
    saveWholeFile("relative.osc", "r");
    fs::current_path(previous);
    EXPECT_EQ(wholeFileText(directory.file("relative.osc")), "r");
}

TEST(FileSave, FailureNamesTheTargetAndLeavesNoTemporaryFile)
{
    TemporaryDirectory directory;
    fs::create_directory(directory.file("folder"));
    fs::create_directory(directory.file("folder/inside"));
    struct Case
    {
        std::string path;
        FileCause cause;
        // The name the message gives, when not the path's: a missing folder.
        std::string named = {};
    };
    // An empty path fails as FileNotFound and the message names the empty path.
    const Case cases[] = {
        {directory.file("folder"), FileCause::AccessDenied},
        {directory.file("missing/song.osc"), FileCause::FileNotFound, directory.file("missing")},
        {"", FileCause::FileNotFound},
    };
    for (const Case& c : cases) {
        try {
            saveWholeFile(c.path, "data");
            ADD_FAILURE() << c.path << " was written";
        } catch (const FileException& exception) {
            EXPECT_EQ(exception.cause(), c.cause) << c.path;
            EXPECT_EQ(exception.fileName(), c.path);
            EXPECT_EQ(exception.message(),
                      fileCauseMessage(c.cause, c.named.empty() ? c.path : c.named));
        }
    }
    // Only folder remains at the top and only inside remains in folder, so none of the failed
    // saves left a scratch file.
    EXPECT_EQ(entryCount(directory.path()), 1u);
    EXPECT_EQ(entryCount(directory.file("folder")), 1u);
}

TEST(FileSave, DestinationChangesOnlyOnCommit)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.osc");
    saveWholeFile(path, "old");
    {
        // Destroyed without commit: the written bytes must not reach the target.
        FileSave abandoned(path);
        abandoned.file().write("never", 5);
    }
    EXPECT_EQ(wholeFileText(path), "old");
    EXPECT_EQ(entryCount(directory.path()), 1u);

    FileSave replacement(path);
    EXPECT_EQ(replacement.target(), path);
    replacement.file().write("new content", 11);
    // Writing to the scratch file leaves the target unchanged until commit.
    EXPECT_EQ(wholeFileText(path), "old");
    // The scratch file has no name that could be left behind.
    EXPECT_EQ(entryCount(directory.path()), 1u);
    // Before commit the new content is readable through scratchPath even though it adds no entry
    // to the directory.
    EXPECT_EQ(wholeFileText(replacement.scratchPath()), "new content");
    // Only here does the target take the new content, still as the one entry in the directory.
    replacement.commit();
    EXPECT_EQ(wholeFileText(path), "new content");
    EXPECT_EQ(entryCount(directory.path()), 1u);
}

} // namespace
} // namespace morvane::framework
