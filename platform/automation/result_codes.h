/*
 * Names the 32-bit result codes that automation calls return, and tells success from failure by
 * sign alone. Each failure constant is written as an unsigned hexadecimal value with its top bit
 * set, so the cast to the signed type makes it negative.
 */
#pragma once

#include <cstdint>

namespace morvane::automation {

// 32-bit result codes with the values that automation callers know.
using HResult = std::int32_t;

namespace hresult {
inline constexpr HResult Ok = 0;
// False counts as success because it is positive, so succeeded returns true for it. Callers that
// must tell it from Ok have to compare against Ok directly.
inline constexpr HResult False = 1;
inline constexpr HResult NoInterface = static_cast<HResult>(0x80004002u);
inline constexpr HResult Pointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult Fail = static_cast<HResult>(0x80004005u);
inline constexpr HResult OutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult InvalidArgument = static_cast<HResult>(0x80070057u);
inline constexpr HResult ClassNotAvailable = static_cast<HResult>(0x80040111u);
inline constexpr HResult ClassNotRegistered = static_cast<HResult>(0x80040154u);
inline constexpr HResult InvalidClassString = static_cast<HResult>(0x800401F3u);
inline constexpr HResult ModuleNotFound = static_cast<HResult>(0x8007007Eu);
inline constexpr HResult ServerExecutionFailed = static_cast<HResult>(0x80080005u);
inline constexpr HResult MemberNotFound = static_cast<HResult>(0x80020003u);
inline constexpr HResult TypeMismatch = static_cast<HResult>(0x80020005u);
inline constexpr HResult UnknownName = static_cast<HResult>(0x80020006u);
inline constexpr HResult Exception = static_cast<HResult>(0x80020009u);
inline constexpr HResult Overflow = static_cast<HResult>(0x8002000Au);
inline constexpr HResult BadParameterCount = static_cast<HResult>(0x8002000Eu);
inline constexpr HResult ParameterNotOptional = static_cast<HResult>(0x8002000Fu);
inline constexpr HResult Disconnected = static_cast<HResult>(0x80010108u);
} // namespace hresult

// Only the sign counts here: Ok and False succeed, while any code with its top bit set, such as
// Fail, converts to a negative number and fails.
constexpr bool succeeded(HResult result)
{
    return result >= 0;
}

} // namespace morvane::automation
