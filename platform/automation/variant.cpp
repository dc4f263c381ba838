#include "automation/variant.h"

#include "framework/ascii_case.h"
#include "framework/number_text.h"

#include <cmath>
#include <limits>

namespace morvane::automation {

namespace {

// Gives TypeMismatch for NaN and Overflow for a rounded value outside Int's range, which also
// covers the infinities; out is written only on success.
template <class Int> HResult roundToInteger(double value, Int& out)
{
    if (std::isnan(value))
        return hresult::TypeMismatch;
    const double rounded = std::nearbyint(value); // the default mode rounds half to even
    // The range check uses the rounded value: for int16, 32767.4 rounds to 32767 and fits, but
    // 32767.5 rounds to 32768 and overflows.
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        return hresult::Overflow;
    out = static_cast<Int>(rounded);
    return hresult::Ok;
}

} // namespace

Variant Variant::reference(std::int16_t* target)
{
    // Only the type tag and the raw pointer are set; the union and string keep their defaults and
    // are never read while m_reference is set. The caller's variable must outlive this variant and
    // every copy of it.
    Variant v;
    v.m_type = VarType::I2;
    v.m_reference = target;
    return v;
}

Variant Variant::reference(std::int32_t* target)
{
    Variant v;
    v.m_type = VarType::I4;
    v.m_reference = target;
    return v;
}

Variant Variant::reference(double* target)
{
    Variant v;
    v.m_type = VarType::R8;
    v.m_reference = target;
    return v;
}

Variant Variant::reference(bool* target)
{
    Variant v;
    v.m_type = VarType::Bool;
    v.m_reference = target;
    return v;
}

Variant Variant::reference(std::string* target)
{
    Variant v;
    v.m_type = VarType::String;
    v.m_reference = target;
    return v;
}

HResult Variant::toDouble(double& out) const
{
    switch (m_type) {
    case VarType::Empty:
        // An empty variant counts as zero.
        out = 0.0;
        return hresult::Ok;
    case VarType::I2:
        out = i2();
        return hresult::Ok;
    case VarType::I4:
        out = i4();
        return hresult::Ok;
    case VarType::R8:
        out = r8();
        return hresult::Ok;
    case VarType::Bool:
        // True is -1, so true converts to -1.0 and from there to the integer -1.
        out = boolean() ? -1.0 : 0.0;
        return hresult::Ok;
    case VarType::String:
        // Text that parseDouble rejects gives TypeMismatch, and out stays as it was.
        if (auto parsed = framework::parseDouble(string())) {
            out = *parsed;
            return hresult::Ok;
        }
        return hresult::TypeMismatch;
    }
    // Reached only for a type value outside the enumerators.
    return hresult::TypeMismatch;
}

HResult Variant::toInt32(std::int32_t& out) const
{
    switch (m_type) {
    case VarType::I2:
        // Integer sources are copied directly, and an int16 always fits; any other source goes
        // through a double, so "2.5" gives 2.
        out = i2();
        return hresult::Ok;
    case VarType::I4:
        out = i4();
        return hresult::Ok;
    default: {
        double value;
        if (HResult result = toDouble(value); result != hresult::Ok)
            return result;
        return roundToInteger(value, out);
    }
    }
}

HResult Variant::toInt16(std::int16_t& out) const
{
    // Only I2 is copied directly; an I4 goes through a double so that it is range-checked, and
    // 40000 gives Overflow.
    if (m_type == VarType::I2) {
        out = i2();
        return hresult::Ok;
    }
    double value;
    if (HResult result = toDouble(value); result != hresult::Ok)
        return result;
    return roundToInteger(value, out);
}

HResult Variant::toBool(bool& out) const
{
    if (m_type == VarType::Bool) {
        out = boolean();
        return hresult::Ok;
    }
    if (m_type == VarType::String) {
        // "True" and "False" are matched without regard to case before any number parsing; other
        // text, such as "0", is read as a number.
        if (framework::equalsIgnoringCase(string(), "True")) {
            out = true;
            return hresult::Ok;
        }
        if (framework::equalsIgnoringCase(string(), "False")) {
            out = false;
            return hresult::Ok;
        }
    }
    double value;
    if (HResult result = toDouble(value); result != hresult::Ok)
        return result;
    // Any nonzero number is true, so 0.5 converts to true.
    out = value != 0.0;
    return hresult::Ok;
}

HResult Variant::toText(std::string& out) const
{
    switch (m_type) {
    case VarType::Empty:
        out.clear();
        return hresult::Ok;
    case VarType::I2:
        out = std::to_string(i2());
        return hresult::Ok;
    case VarType::I4:
        out = std::to_string(i4());
        return hresult::Ok;
    case VarType::R8:
        // formatShortest writes 0.5 as "0.5", where std::to_string would write "0.500000".
        out = framework::formatShortest(r8());
        return hresult::Ok;
    case VarType::Bool:
        // The capitalised forms are what toBool accepts back.
        out = boolean() ? "True" : "False";
        return hresult::Ok;
    case VarType::String:
        out = string();
        return hresult::Ok;
    }
    return hresult::TypeMismatch;
}

HResult Variant::convertTo(VarType type, Variant& out) const
{
    // The result starts as Ok, so the Empty target, which needs no conversion, always succeeds.
    HResult result = hresult::Ok;
    switch (type) {
    case VarType::Empty:
        out = Variant();
        break;
    case VarType::I2: {
        // The value is converted into a local and assigned only on Ok, which is why a failed
        // convertTo leaves out unchanged.
        std::int16_t value = 0;
        result = toInt16(value);
        if (result == hresult::Ok)
            out = Variant(value);
        break;
    }
    case VarType::I4: {
        std::int32_t value = 0;
        result = toInt32(value);
        if (result == hresult::Ok)
            out = Variant(value);
        break;
    }
    case VarType::R8: {
        double value = 0;
        result = toDouble(value);
        if (result == hresult::Ok)
            out = Variant(value);
        break;
    }
    case VarType::Bool: {
        bool value = false;
        result = toBool(value);
        if (result == hresult::Ok)
            out = Variant(value);
        break;
    }
    case VarType::String: {
        std::string value;
        result = toText(value);
        if (result == hresult::Ok)
            out = Variant(std::move(value));
        break;
    }
    }
    return result;
}

Variant Variant::value() const
{
    // Reads through the accessors, so a by-reference variant yields a by-value copy of what its
    // target holds right now.
    switch (m_type) {
    case VarType::Empty:
        return {};
    case VarType::I2:
        return Variant(i2());
    case VarType::I4:
        return Variant(i4());
    case VarType::R8:
        return Variant(r8());
    case VarType::Bool:
        return Variant(boolean());
    case VarType::String:
        return Variant(string());
    }
    return {};
}

bool operator==(const Variant& a, const Variant& b)
{
    // Types must match first, so Variant(std::int32_t{7}) and Variant(7.0) are unequal; values are
    // read through references, and whether a side is by reference is not compared.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case VarType::Empty:
        return true;
    case VarType::I2:
        return a.i2() == b.i2();
    case VarType::I4:
        return a.i4() == b.i4();
    case VarType::R8:
        // Plain double comparison, so an R8 holding NaN is never equal to anything, itself
        // included.
        return a.r8() == b.r8();
    case VarType::Bool:
        return a.boolean() == b.boolean();
    case VarType::String:
        return a.string() == b.string();
    }
    return false;
}

} // namespace morvane::automation
