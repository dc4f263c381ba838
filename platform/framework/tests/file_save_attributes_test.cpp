// A save keeps what a plain write keeps: the file's ACL and its other
// extended attributes, so that nobody gains or loses access by it.
#include "framework/file_exception.h"
#include "framework/file_save.h"
#include "framework/tests/saved_through_file_save.h"
#include "framework/tests/unprivileged_run.h"
#include "temporary_directory.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <pwd.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace morvane::framework {
namespace {

namespace fs = std::filesystem;
using test_support::runUnprivileged;
using test_support::TemporaryDirectory;
using test_support::wholeFileText;

using Attributes = std::map<std::string, std::string>;

Attributes attributesOf(const std::string& path)
{
    Attributes attributes;
    std::string names(65536, '\0');
    const ssize_t length = ::llistxattr(path.c_str(), names.data(), names.size());
    EXPECT_GE(length, 0) << path;
    names.resize(length < 0 ? 0 : static_cast<std::size_t>(length));
    for (std::size_t start = 0; start < names.size();) {
        const std::string name = names.c_str() + start;
        std::string value(65536, '\0');
        const ssize_t size = ::lgetxattr(path.c_str(), name.c_str(), value.data(), value.size());
        EXPECT_GE(size, 0) << path << " " << name;
        value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
        attributes[name] = value;
        start += name.size() + 1;
    }
    return attributes;
}

// Runs a tool such as setfacl from an argument vector; false when it failed
// or is not installed.
bool runTool(const std::vector<std::string>& argv)
{
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct stat statusOf(const std::string& path)
{
    struct stat status
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

bool mayOpenForWriting(const std::string& path, const char* user)
{
    return runUnprivileged(
               [&path] {
                   const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                   return descriptor >= 0 && ::close(descriptor) == 0 ? 0 : 1;
               },
               user) == 0;
}

// A file capability that only a privileged process may set: permitted
// CAP_NET_BIND_SERVICE, in the kernel's version 2 form.
void setCapability(const std::string& path)
{
    const std::uint32_t capability[5] = {0x02000000, 1u << 10, 0, 0, 0};
    ASSERT_EQ(::setxattr(path.c_str(), "security.capability", capability, sizeof capability, 0), 0)
        << path;
}

struct AttributeCase
{
    const char* name;
    // Makes dir/doc.osc, with "old" in it, as the case needs it.
    std::function<void(const TemporaryDirectory&, const std::string&)> prepare;
    // Who saves: this process, or the user named (this process when the
    // tests do not run as root).
    const char* saver;
    // Only a privileged process can prepare the case.
    bool needsRoot;
    // Whether the save had to write the file in place to keep its attributes.
    bool inPlace;
    // Whether the attributes are those of the old file; a plain write drops
    // a file capability too.
    bool attributesKept;
    std::function<void(const std::string&)> check;
};

TEST(FileSave, KeepsTheAccessControlListAndExtendedAttributes)
{
    {
        TemporaryDirectory probe;
        std::ofstream(probe.file("probe")) << "x";
        if (::setxattr(probe.file("probe").c_str(), "user.probe", "1", 1, 0) != 0)
            GTEST_SKIP() << "the temporary directory holds no extended attributes";
        if (!runTool({"setfacl", "-m", "u:daemon:rw", probe.file("probe")}))
            GTEST_SKIP() << "setfacl (package acl) is missing or ACLs are not supported here";
    }
    const bool privileged = ::geteuid() == 0;
    const AttributeCase cases[] = {
        {"ACL that lets another user write and keeps the group from it, and a user attribute",
         [](const TemporaryDirectory&, const std::string& path) {
             ASSERT_TRUE(runTool({"setfacl", "-m", "u:daemon:rw,g::r,o::r,m::rw", path}));
             ASSERT_EQ(::setxattr(path.c_str(), "user.origin", "Brevok", 6, 0), 0);
         },
         nullptr, false, false, true,
         [privileged](const std::string& path) {
             // The group bits of the mode are the ACL's mask; the group itself may only read.
             EXPECT_EQ(statusOf(path).st_mode & 07777, 0664u);
             if (privileged) {
                 EXPECT_TRUE(mayOpenForWriting(path, "daemon"));
                 EXPECT_FALSE(mayOpenForWriting(path, "nobody"));
             }
         }},
        {"no ACL in a directory whose default ACL new files inherit",
         [](const TemporaryDirectory& d, const std::string& path) {
             fs::permissions(path, fs::perms(0640));
             ASSERT_TRUE(runTool({"setfacl", "-d", "-m", "u:daemon:rwx", d.path().string()}));
         },
         nullptr, false, false, true,
         [privileged](const std::string& path) {
             EXPECT_EQ(statusOf(path).st_mode & 07777, 0640u);
             if (privileged) {
                 EXPECT_FALSE(mayOpenForWriting(path, "daemon"));
             }
         }},
        {"ACL on the saver's own file, saved by an unprivileged user",
         [](const TemporaryDirectory& d, const std::string& path) {
             fs::permissions(d.path(), fs::perms(0777));
             ASSERT_TRUE(runTool({"setfacl", "-m", "u:daemon:rw", path}));
             if (const passwd* nobody = ::getpwnam("nobody"); nobody && ::geteuid() == 0) {
                 ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             }
         },
         "nobody", false, false, true, [](const std::string&) {}},
        {"capability that the saver may not set",
         [](const TemporaryDirectory& d, const std::string& path) {
             fs::permissions(d.path(), fs::perms(0777));
             // The saver's own file, so that only the capability stands in the way.
             const passwd* nobody = ::getpwnam("nobody");
             ASSERT_NE(nobody, nullptr);
             ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
             setCapability(path);
         },
         "nobody", true, true, false, [](const std::string&) {}},
    };
    for (const AttributeCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && !privileged)
            continue;
        TemporaryDirectory directory;
        // Other users may reach the file; what they may do with it is the ACL's.
        fs::permissions(directory.path(), fs::perms(0755));
        const std::string path = directory.file("doc.osc");
        std::ofstream(path) << "old";
        c.prepare(directory, path);
        const Attributes before = attributesOf(path);
        const ino_t inode = statusOf(path).st_ino;

        if (c.saver == nullptr) {
            saveWholeFile(path, "new content");
        } else {
            const auto save = [&path] {
                try {
                    saveWholeFile(path, "new content");
                    return 0;
                } catch (const FileException& failure) {
                    return static_cast<int>(failure.cause());
                }
            };
            ASSERT_EQ(runUnprivileged(save, c.saver), 0);
        }

        EXPECT_EQ(wholeFileText(path), "new content");
        EXPECT_EQ(statusOf(path).st_ino == inode, c.inPlace);
        if (c.attributesKept) {
            EXPECT_EQ(attributesOf(path), before);
        }
        EXPECT_EQ(test_support::directoryEntries(directory.path()).size(), 1u);
        c.check(path);
    }
}

} // namespace
} // namespace morvane::framework
