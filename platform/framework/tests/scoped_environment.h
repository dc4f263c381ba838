// Sets or removes an environment variable for one test and restores it after.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace morvane::framework::test_support {

class ScopedEnvironment
{
public:
    // Sets name to value, or removes it when value is nothing.
    ScopedEnvironment(std::string name, const std::optional<std::string>& value)
        : m_name(std::move(name))
    {
        if (const char* previous = std::getenv(m_name.c_str())) {
            m_previous = previous;
        }
        apply(value);
    }

    ~ScopedEnvironment() { apply(m_previous); }

    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void apply(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(m_name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(m_name.c_str());
        }
    }

    std::string m_name;
    std::optional<std::string> m_previous;
};

} // namespace morvane::framework::test_support
