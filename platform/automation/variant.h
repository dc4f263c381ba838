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

const char* varTypeName(VarType type);

// A tagged value, or a reference to a caller's variable of one type (the
// by-reference forms): a callee that writes through a by-reference variant
// writes the caller's variable. Strings are 8-bit text.
class Variant
{
public:
    Variant() = default;
    Variant(std::int16_t value) : type_(VarType::I2), i2_(value) {}
    Variant(std::int32_t value) : type_(VarType::I4), i4_(value) {}
    Variant(double value) : type_(VarType::R8), r8_(value) {}
    Variant(bool value) : type_(VarType::Bool), bool_(value) {}
    Variant(std::string value) : type_(VarType::String), string_(std::move(value)) {}
    Variant(const char* value) : Variant(std::string(value)) {}

    static Variant reference(std::int16_t* target);
    static Variant reference(std::int32_t* target);
    static Variant reference(double* target);
    static Variant reference(bool* target);
    static Variant reference(std::string* target);

    VarType type() const { return type_; }
    bool isByReference() const { return reference_ != nullptr; }
    bool isEmpty() const { return type_ == VarType::Empty; }

    // The value as stored (following a reference); only valid for the matching type.
    std::int16_t i2() const { return reference_ ? *static_cast<std::int16_t*>(reference_) : i2_; }
    std::int32_t i4() const { return reference_ ? *static_cast<std::int32_t*>(reference_) : i4_; }
    double r8() const { return reference_ ? *static_cast<double*>(reference_) : r8_; }
    bool boolean() const { return reference_ ? *static_cast<bool*>(reference_) : bool_; }
    const std::string& string() const
    {
        return reference_ ? *static_cast<std::string*>(reference_) : string_;
    }

    // The referenced variable of a by-reference variant; only valid for the matching type.
    template <class T> T& target() const { return *static_cast<T*>(reference_); }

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
    VarType type_ = VarType::Empty;
    void* reference_ = nullptr;
    union {
        std::int16_t i2_;
        std::int32_t i4_ = 0;
        double r8_;
        bool bool_;
    };
    std::string string_;
};

} // namespace morvane::automation
