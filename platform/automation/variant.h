#pragma once

#include "automation/result_codes.h"

#include <cstdint>
#include <string>

namespace morvane::automation {

// Value types that cross the automation boundary. The numbers are the ones
// automation callers know for these types.
enum class VarType : std::uint16_t
{
    Empty = 0,
    I2 = 2,
    I4 = 3,
    R8 = 5,
    String = 8,
    Bool = 11,
};

// A tagged value, or a reference to a caller's variable of one type (the
// by-reference forms): a callee that writes through a by-reference variant
// writes the caller's variable. Strings are 8-bit text.
class Variant
{
public:
    Variant() = default;
    Variant(std::int16_t value) : m_type(VarType::I2), m_i2(value) {}
    Variant(std::int32_t value) : m_type(VarType::I4), m_i4(value) {}
    Variant(double value) : m_type(VarType::R8), m_r8(value) {}
    Variant(bool value) : m_type(VarType::Bool), m_bool(value) {}
    Variant(std::string value) : m_type(VarType::String), m_string(std::move(value)) {}
    Variant(const char* value) : Variant(std::string(value)) {}

    static Variant reference(std::int16_t* target);
    static Variant reference(std::int32_t* target);
    static Variant reference(double* target);
    static Variant reference(bool* target);
    static Variant reference(std::string* target);

    VarType type() const { return m_type; }
    bool isByReference() const { return m_reference != nullptr; }
    bool isEmpty() const { return m_type == VarType::Empty; }

    // The value as stored (following a reference); only valid for the matching type.
    std::int16_t i2() const
    {
        return m_reference ? *static_cast<std::int16_t*>(m_reference) : m_i2;
    }
    std::int32_t i4() const
    {
        return m_reference ? *static_cast<std::int32_t*>(m_reference) : m_i4;
    }
    double r8() const { return m_reference ? *static_cast<double*>(m_reference) : m_r8; }
    bool boolean() const { return m_reference ? *static_cast<bool*>(m_reference) : m_bool; }
    const std::string& string() const
    {
        return m_reference ? *static_cast<std::string*>(m_reference) : m_string;
    }

    // The referenced variable of a by-reference variant; only valid for the matching type.
    template <class T> T& target() const { return *static_cast<T*>(m_reference); }

    // Conversions with the automation services' rules: numbers round half to
    // even into integers and are range-checked, booleans are -1 and 0 as
    // numbers, text is parsed as a plain decimal number. A failed conversion
    // returns TypeMismatch or Overflow and leaves the output alone.
    HResult toInt16(std::int16_t& out) const;
    HResult toInt32(std::int32_t& out) const;
    HResult toDouble(double& out) const;
    HResult toBool(bool& out) const;
    HResult toText(std::string& out) const;
    HResult convertTo(VarType type, Variant& out) const;

    // A by-value copy of what this variant holds or refers to.
    Variant value() const;

    friend bool operator==(const Variant& a, const Variant& b);

private:
    VarType m_type = VarType::Empty;
    void* m_reference = nullptr;
    union {
        std::int16_t m_i2;
        std::int32_t m_i4 = 0;
        double m_r8;
        bool m_bool;
    };
    std::string m_string;
};

} // namespace morvane::automation
