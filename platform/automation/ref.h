#pragma once

#include <utility>

namespace morvane::automation {

// An owning reference to a reference-counted object: adds a reference when
// copied, releases it when destroyed.
template <class T> class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // Takes over a reference that the caller already holds.
    static Ref adopt(T* object)
    {
        Ref ref;
        ref.m_object = object;
        return ref;
    }
    // Adds a reference of its own.
    static Ref share(T* object)
    {
        if (object)
            object->addRef();
        return adopt(object);
    }

    Ref(const Ref& other) : m_object(other.m_object)
    {
        if (m_object)
            m_object->addRef();
    }
    Ref(Ref&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~Ref() { reset(); }

    void reset()
    {
        if (auto* object = std::exchange(m_object, nullptr))
            object->release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    // For functions that fill in an interface pointer: releases what is held.
    void** put()
    {
        reset();
        return reinterpret_cast<void**>(&m_object);
    }

private:
    T* m_object = nullptr;
};

} // namespace morvane::automation
