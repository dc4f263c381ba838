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
        ref.object_ = object;
        return ref;
    }
    // Adds a reference of its own.
    static Ref share(T* object)
    {
        if (object)
            object->addRef();
        return adopt(object);
    }

    Ref(const Ref& other) : object_(other.object_)
    {
        if (object_)
            object_->addRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept
    {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    void reset()
    {
        if (auto* object = std::exchange(object_, nullptr))
            object->release();
    }
    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T* detach() { return std::exchange(object_, nullptr); }
    // For functions that fill in an interface pointer: releases what is held.
    void** put()
    {
        reset();
        return reinterpret_cast<void**>(&object_);
    }

private:
    T* object_ = nullptr;
};

} // namespace morvane::automation
