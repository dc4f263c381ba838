// The library's environment: where link sockets live. Links are opened in
// an environment, and the environment checks once that their directory is
// private to the user.
#pragma once

#include <optional>
#include <string>

namespace morvane::mathlink {

class Environment
{
public:
    // The link directory $XDG_RUNTIME_DIR/morvane, or /tmp/morvane-UID when
    // XDG_RUNTIME_DIR is not an absolute path; created with mode 0700 when
    // missing. Nothing when it cannot be created or is not a directory that
    // only this user can enter.
    static std::optional<Environment> initialize();
    // The same checks for a directory the caller chooses.
    static std::optional<Environment> initialize(const std::string& linkDirectory);

    const std::string& linkDirectory() const { return m_linkDirectory; }

private:
    explicit Environment(std::string linkDirectory) : m_linkDirectory(std::move(linkDirectory)) {}

    std::string m_linkDirectory;
};

} // namespace morvane::mathlink
