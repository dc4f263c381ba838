// Runs work as a user whom file permissions bind: this one, or "nobody" (or
// the user named) in a child process when the tests run as root, whom no
// permission stops.
#pragma once

#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace morvane::framework::test_support {

// Gives work's result (0 to 125), or nothing when there is no such user.
inline std::optional<int> runUnprivileged(const std::function<int()>& work,
                                          const char* userName = "nobody")
{
    if (::geteuid() != 0)
        return work();
    const passwd* account = ::getpwnam(userName);
    if (account == nullptr)
        return std::nullopt;
    const uid_t user = account->pw_uid;
    const gid_t group = account->pw_gid;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(group, group, group) != 0 ||
            ::setresuid(user, user, user) != 0)
            ::_exit(126);
        ::_exit(work());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 127;
    return WEXITSTATUS(status);
}

} // namespace morvane::framework::test_support
