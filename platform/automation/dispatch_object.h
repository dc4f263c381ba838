#pragma once

#include "automation/interfaces.h"
#include "automation/member_table.h"

#include <atomic>

namespace morvane::automation {

// Base of every automation class: reference counting (the last release
// deletes the object), the standard interfaces plus the class's own dispatch
// interface, and calls through the class's member table. No C++ exception
// leaves invoke(): a member's failure becomes an exception status.
class DispatchObject : public Dispatch
{
public:
    DispatchObject(const DispatchObject&) = delete;
    DispatchObject& operator=(const DispatchObject&) = delete;

    HResult queryInterface(const Guid& iid, void** object) override;
    std::uint32_t addRef() override;
    std::uint32_t release() override;
    HResult idOfName(std::string_view name, DispId* id) override;
    HResult memberInfo(DispId id, MemberInfo* info) override;
    HResult invoke(DispId id, std::uint16_t flags, std::span<Variant> arguments, Variant* result,
                   ExceptionInfo* exception) override;

protected:
    DispatchObject() = default;
    virtual ~DispatchObject() = default;

    virtual const MemberTable& memberTable() const = 0;
    virtual const Guid& dispatchInterfaceId() const = 0;

private:
    std::atomic<std::uint32_t> m_references{0};
};

} // namespace morvane::automation
