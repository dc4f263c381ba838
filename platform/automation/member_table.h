#pragma once

#include "automation/automation_exception.h"
#include "automation/interfaces.h"

#include <cstdint>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace morvane::automation {

class DispatchObject;

// One row of a member table: what the member is and how each kind of call
// reaches the C++ function behind it. The thunks throw DispatchError when the
// arguments do not fit, and let the member's own exceptions through.
struct MemberRow
{
    using Thunk = void (*)(DispatchObject& self, std::span<Variant> arguments, Variant* result);
    MemberInfo info;
    Thunk call = nullptr; // method, or property get
    Thunk put = nullptr;  // property put
};

// The member table of one automation class: a member's identifier is its
// 1-based row, and names are looked up without regard to case.
class MemberTable
{
public:
    MemberTable(std::initializer_list<MemberRow> rows);

    DispId idOfName(std::string_view name) const;
    const MemberRow* row(DispId id) const;
    std::size_t size() const { return m_rows.size(); }

private:
    std::vector<MemberRow> m_rows;
    std::unordered_map<std::string, DispId> m_idsByLowerName;
};

namespace detail {

template <class V> constexpr VarType varTypeOf()
{
    if constexpr (std::is_same_v<V, std::int16_t>)
        return VarType::I2;
    else if constexpr (std::is_same_v<V, std::int32_t>)
        return VarType::I4;
    else if constexpr (std::is_same_v<V, double>)
        return VarType::R8;
    else if constexpr (std::is_same_v<V, bool>)
        return VarType::Bool;
    else if constexpr (std::is_same_v<V, std::string>)
        return VarType::String;
    else if constexpr (std::is_void_v<V>)
        return VarType::Empty;
    else
        static_assert(sizeof(V) == 0, "type cannot cross the automation boundary");
}

inline void check(HResult result)
{
    if (result != hresult::Ok)
        throw DispatchError(result);
}

template <class V> void convert(const Variant& from, V& to)
{
    if constexpr (std::is_same_v<V, std::int16_t>)
        check(from.toInt16(to));
    else if constexpr (std::is_same_v<V, std::int32_t>)
        check(from.toInt32(to));
    else if constexpr (std::is_same_v<V, double>)
        check(from.toDouble(to));
    else if constexpr (std::is_same_v<V, bool>)
        check(from.toBool(to));
    else
        check(from.toText(to));
}

// Holds one argument for the duration of a call. A parameter declared as a
// non-const reference is by reference: a by-reference variant of the same
// type binds the caller's variable; a by-value argument binds a temporary.
template <class Parameter> struct Argument
{
    using Value = std::remove_cvref_t<Parameter>;
    static constexpr bool byReference = std::is_lvalue_reference_v<Parameter> &&
                                        !std::is_const_v<std::remove_reference_t<Parameter>>;

    Value temporary{};
    Value* bound = &temporary;

    void load(const Variant& variant)
    {
        if constexpr (byReference) {
            if (variant.isByReference()) {
                if (variant.type() != varTypeOf<Value>())
                    throw DispatchError(hresult::TypeMismatch);
                bound = &variant.target<Value>();
                return;
            }
        }
        convert(variant, temporary);
    }
    Value& get() { return *bound; }
};

template <class F> struct MemberFunction;

template <class C, class R, class... A> struct MemberFunction<R (C::*)(A...)>
{
    using Class = C;
    using Result = R;
    using Parameters = std::tuple<A...>;
};

template <class C, class R, class... A> struct MemberFunction<R (C::*)(A...) const>
{
    using Class = C;
    using Result = R;
    using Parameters = std::tuple<A...>;
};

template <auto Function, class C, class R, class... A>
void invokeMember(C& object, std::span<Variant> arguments, Variant* result, std::tuple<A...>*)
{
    if (arguments.size() != sizeof...(A))
        throw DispatchError(hresult::BadParameterCount);
    std::tuple<Argument<A>...> bound;
    [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        (std::get<I>(bound).load(arguments[I]), ...);
        if constexpr (std::is_void_v<R>) {
            (object.*Function)(std::get<I>(bound).get()...);
            if (result)
                *result = Variant();
        } else {
            R value = (object.*Function)(std::get<I>(bound).get()...);
            if (result)
                *result = Variant(std::move(value));
        }
    }
    (std::index_sequence_for<A...>{});
}

template <auto Function>
void thunk(DispatchObject& self, std::span<Variant> arguments, Variant* result)
{
    using Traits = MemberFunction<decltype(Function)>;
    using Class = typename Traits::Class;
    invokeMember<Function, Class, typename Traits::Result>(
        static_cast<Class&>(self), arguments, result,
        static_cast<typename Traits::Parameters*>(nullptr));
}

template <class Tuple> std::vector<ParameterType> parameterTypes()
{
    return []<class... A>(std::tuple<A...>*) {
        return std::vector<ParameterType>{
            ParameterType{varTypeOf<std::remove_cvref_t<A>>(), Argument<A>::byReference}...};
    }(static_cast<Tuple*>(nullptr));
}

} // namespace detail

// A method: its parameters and result come from the member function's signature.
template <auto Function> MemberRow method(std::string name)
{
    using Traits = detail::MemberFunction<decltype(Function)>;
    MemberInfo info{std::move(name), MemberKind::Method,
                    detail::parameterTypes<typename Traits::Parameters>(),
                    detail::varTypeOf<std::remove_cvref_t<typename Traits::Result>>()};
    return {std::move(info), &detail::thunk<Function>, nullptr};
}

// A property with a getter taking nothing and a setter taking the value.
template <auto Getter, auto Setter> MemberRow property(std::string name)
{
    using Traits = detail::MemberFunction<decltype(Getter)>;
    MemberInfo info{std::move(name),
                    MemberKind::Property,
                    {},
                    detail::varTypeOf<std::remove_cvref_t<typename Traits::Result>>()};
    return {std::move(info), &detail::thunk<Getter>, &detail::thunk<Setter>};
}

// A property indexed by its first argument: getter(index), setter(index, value).
template <auto Getter, auto Setter> MemberRow indexedProperty(std::string name)
{
    using Traits = detail::MemberFunction<decltype(Getter)>;
    MemberInfo info{std::move(name), MemberKind::IndexedProperty,
                    detail::parameterTypes<typename Traits::Parameters>(),
                    detail::varTypeOf<std::remove_cvref_t<typename Traits::Result>>()};
    return {std::move(info), &detail::thunk<Getter>, &detail::thunk<Setter>};
}

} // namespace morvane::automation
