#pragma once

#include "automation/guid.h"
#include "automation/result_codes.h"
#include "automation/variant.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::automation {

// The interfaces that cross a library boundary. Their members never let a
// C++ exception out: failures are result codes, with an ExceptionInfo for
// failures that a member raised itself.

inline constexpr Guid IID_Unknown = Guid::fromText("{00000000-0000-0000-C000-000000000046}");
inline constexpr Guid IID_ClassFactory = Guid::fromText("{00000001-0000-0000-C000-000000000046}");
inline constexpr Guid IID_Dispatch = Guid::fromText("{00020400-0000-0000-C000-000000000046}");

class Unknown
{
public:
    virtual HResult queryInterface(const Guid& iid, void** object) = 0;
    virtual std::uint32_t addRef() = 0;
    virtual std::uint32_t release() = 0;

protected:
    ~Unknown() = default;
};

using DispId = std::int32_t;
inline constexpr DispId DispIdUnknown = -1;

// How a member is called; a get may be asked as Method | PropertyGet, as
// script languages do when they cannot tell the two apart.
enum InvokeFlags : std::uint16_t
{
    InvokeMethod = 1,
    InvokePropertyGet = 2,
    InvokePropertyPut = 4,
};

enum class MemberKind : std::uint8_t
{
    Method,
    Property,
    IndexedProperty,
};

struct ParameterType
{
    VarType type = VarType::Empty;
    bool byReference = false;
};

// What a member table row tells about one member: for a property the value
// type is `result` and it takes no parameters; an indexed property takes its
// index as its one parameter.
struct MemberInfo
{
    std::string name;
    MemberKind kind = MemberKind::Method;
    std::vector<ParameterType> parameters;
    VarType result = VarType::Empty;
    bool readOnly = false;
};

// The failure that a member raised: a code and its description.
struct ExceptionInfo
{
    std::int32_t code = 0;
    std::string description;
};

// Well-known failures raised by members.
inline constexpr std::int32_t InternalApplicationError = 61704;
inline constexpr std::int32_t InsufficientMemory = 61706;
inline constexpr const char* InternalApplicationErrorText = "Internal application error.";
inline constexpr const char* InsufficientMemoryText = "Insufficient memory to perform operation.";

class Dispatch : public Unknown
{
public:
    // Case-insensitive lookup of a member name; DispIdUnknown and UnknownName when missing.
    virtual HResult idOfName(std::string_view name, DispId* id) = 0;
    virtual HResult memberInfo(DispId id, MemberInfo* info) = 0;
    // Arguments are in call order (the index of an indexed property first;
    // the value of a put last). On Exception the member's failure is in `exception`.
    virtual HResult invoke(DispId id, std::uint16_t flags, std::span<Variant> arguments,
                           Variant* result, ExceptionInfo* exception) = 0;

protected:
    ~Dispatch() = default;
};

class ClassFactory : public Unknown
{
public:
    virtual HResult createInstance(const Guid& iid, void** object) = 0;
    virtual HResult lockServer(bool lock) = 0;

protected:
    ~ClassFactory() = default;
};

// The entry points that an in-process server library exports by name.
using GetClassObjectFunction = HResult (*)(const Guid& clsid, const Guid& iid, void** object);
using CanUnloadNowFunction = HResult (*)();
using RegisterServerFunction = HResult (*)();

} // namespace morvane::automation
