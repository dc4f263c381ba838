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
        : code_(code), description_(std::move(description))
    {
    }
    std::int32_t code() const { return code_; }
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    std::int32_t code_;
    std::string description_;
};

// The text that goes with a dispatch result code.
std::string describeResult(HResult result);

// Client-side calls on an automation object by member identifier. A failed
// call is raised as a DispatchException.
class DispatchDriver
{
public:
    DispatchDriver() = default;
    explicit DispatchDriver(Ref<Dispatch> dispatch) : dispatch_(std::move(dispatch)) {}

    HResult create(std::string_view progId);
    void attach(Ref<Dispatch> dispatch) { dispatch_ = std::move(dispatch); }
    void release() { dispatch_.reset(); }
    Dispatch* dispatch() const { return dispatch_.get(); }
    explicit operator bool() const { return bool(dispatch_); }

    Variant invoke(DispId id, std::uint16_t flags, std::span<Variant> arguments) const;
    Variant call(DispId id, std::initializer_list<Variant> arguments) const;
    Variant get(DispId id) const;
    void put(DispId id, Variant value) const;

private:
    Ref<Dispatch> dispatch_;
};

} // namespace morvane::automation
