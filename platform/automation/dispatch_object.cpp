/*
 * The shared implementation behind every automation class. The class supplies its member table and
 * dispatch interface identifier, and these methods answer interface queries, count references, and
 * route name lookups, member information and calls through that table. invoke() picks the row's
 * put or call thunk by the flags and turns any C++ exception the thunk throws into a status, so
 * none crosses the interface.
 */
#include "automation/dispatch_object.h"

#include <new>
#include <stdexcept>

namespace morvane::automation {

HResult DispatchObject::queryInterface(const Guid& iid, void** object)
{
    if (!object)
        return hresult::Pointer;
    // All three identifiers hand out the same Dispatch pointer, and each success counts as a
    // reference the caller must release.
    if (iid == IID_Unknown || iid == IID_Dispatch || iid == dispatchInterfaceId()) {
        *object = static_cast<Dispatch*>(this);
        addRef();
        return hresult::Ok;
    }
    *object = nullptr;
    return hresult::NoInterface;
}

std::uint32_t DispatchObject::addRef()
{
    return ++m_references;
}

std::uint32_t DispatchObject::release()
{
    const std::uint32_t left = --m_references;
    // The count that reaches zero deletes the object; the local copy is returned because the
    // member may already be gone.
    if (left == 0)
        delete this;
    return left;
}

HResult DispatchObject::idOfName(std::string_view name, DispId* id)
{
    if (!id)
        return hresult::Pointer;
    *id = memberTable().idOfName(name);
    return *id == DispIdUnknown ? hresult::UnknownName : hresult::Ok;
}

HResult DispatchObject::memberInfo(DispId id, MemberInfo* info)
{
    const MemberRow* row = memberTable().row(id);
    if (!row)
        return hresult::MemberNotFound;
    // A null info still reports whether the member exists.
    if (info)
        *info = row->info;
    return hresult::Ok;
}

HResult DispatchObject::invoke(DispId id, std::uint16_t flags, std::span<Variant> arguments,
                               Variant* result, ExceptionInfo* exception)
{
    const MemberRow* row = memberTable().row(id);
    if (!row)
        return hresult::MemberNotFound;
    MemberRow::Thunk thunk = nullptr;
    // Put is tested first, so flags holding both put and get count as a put; a get asked as Method
    // | PropertyGet uses the same call thunk as a method.
    if (flags & InvokePropertyPut)
        thunk = row->put;
    else if (flags & (InvokeMethod | InvokePropertyGet))
        thunk = row->call;
    if (!thunk)
        return hresult::MemberNotFound;

    auto raise = [&](std::int32_t code, std::string description) {
        if (exception)
            *exception = {code, std::move(description)};
        return hresult::Exception;
    };
    try {
        thunk(*this, arguments, result);
        return hresult::Ok;
    } catch (const DispatchError& error) {
        // A DispatchError carries a dispatch status, which is returned as it stands with no
        // exception information.
        return error.code();
    } catch (const AutomationException& error) {
        return raise(error.code(), error.description());
    } catch (const std::bad_alloc&) {
        return raise(InsufficientMemory, InsufficientMemoryText);
    } catch (const std::length_error&) {
        // A length_error is treated as lack of memory too, with the same code and text.
        return raise(InsufficientMemory, InsufficientMemoryText);
    } catch (...) {
        return raise(InternalApplicationError, InternalApplicationErrorText);
    }
}

} // namespace morvane::automation
