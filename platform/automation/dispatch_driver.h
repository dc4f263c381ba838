#pragma once

#include "automation/interfaces.h"
#include "automation/ref.h"

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>

namespace morvane::automation {

// A failed call seen from the client: the member's exception code and
// description, or the dispatch layer's result code with its text.
class DispatchException : public std::exception
{
public:
    DispatchException(std::int32_t code, std::string description)
        : m_code(code), m_description(std::move(description))
    {
    }
    std::int32_t code() const { return m_code; }
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::int32_t m_code;
    std::string m_description;
};

// The text that goes with a dispatch result code.
std::string describeResult(HResult result);

// Client-side calls on an automation object by member identifier. A failed
// call is raised as a DispatchException.
class DispatchDriver
{
public:
    DispatchDriver() = default;
    explicit DispatchDriver(Ref<Dispatch> dispatch) : m_dispatch(std::move(dispatch)) {}

    // Creates the object through the registry; `failure`, when given, then
    // says why it failed (automation/object_creation.h).
    HResult create(std::string_view progId, std::string* failure = nullptr);
    void attach(Ref<Dispatch> dispatch) { m_dispatch = std::move(dispatch); }
    void release() { m_dispatch.reset(); }
    Dispatch* dispatch() const { return m_dispatch.get(); }
    explicit operator bool() const { return bool(m_dispatch); }

    Variant invoke(DispId id, std::uint16_t flags, std::span<Variant> arguments) const;
    Variant call(DispId id, std::initializer_list<Variant> arguments) const;
    Variant get(DispId id) const;
    void put(DispId id, Variant value) const;

private:
    Ref<Dispatch> m_dispatch;
};

} // namespace morvane::automation
