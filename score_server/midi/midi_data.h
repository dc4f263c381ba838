// The data bytes of one MIDI event.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>

namespace morvane::palvero {

// Up to eight bytes live in the object itself, more in a block of their own:
// channel messages and the usual meta events (tempo, time signature) take
// no allocation, which matters for files of many events.
class MidiData
{
public:
    static constexpr std::size_t InlineCapacity = 8;

    MidiData() : m_inline{} {}
    MidiData(std::size_t count, std::uint8_t value) : m_inline{}
    {
        if (count <= InlineCapacity) {
            std::fill_n(m_inline, count, value);
            m_size = static_cast<std::uint32_t>(count);
        } else {
            resize(count, value);
        }
    }
    MidiData(std::initializer_list<std::uint8_t> bytes) : MidiData(std::span(bytes)) {}
    explicit MidiData(std::span<const std::uint8_t> bytes);
    MidiData(const MidiData& other);
    MidiData(MidiData&& other) noexcept : m_size(other.m_size), m_capacity(other.m_capacity)
    {
        takeBytesOf(other);
    }
    MidiData& operator=(const MidiData& other);
    MidiData& operator=(MidiData&& other) noexcept
    {
        if (this != &other) {
            release();
            m_size = other.m_size;
            m_capacity = other.m_capacity;
            takeBytesOf(other);
        }
        return *this;
    }
    ~MidiData() { release(); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const std::uint8_t* data() const { return onHeap() ? m_heap : m_inline; }
    std::uint8_t* data() { return onHeap() ? m_heap : m_inline; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + m_size; }
    std::uint8_t operator[](std::size_t index) const { return data()[index]; }
    std::uint8_t& operator[](std::size_t index) { return data()[index]; }
    operator std::span<const std::uint8_t>() const { return {data(), m_size}; }

    // Changes the number of bytes; added ones take `value`. Throws std::bad_alloc.
    void resize(std::size_t count, std::uint8_t value = 0);
    void assign(std::span<const std::uint8_t> bytes);
    void push_back(std::uint8_t byte)
    {
        if (m_size == m_capacity)
            reserve(std::size_t{m_capacity} * 2);
        data()[m_size++] = byte;
    }
    void clear() { m_size = 0; }

    friend bool operator==(const MidiData& a, std::span<const std::uint8_t> b);

private:
    bool onHeap() const { return m_capacity > InlineCapacity; }
    void reserve(std::size_t capacity);
    void release() noexcept
    {
        if (onHeap())
            delete[] m_heap;
        m_size = 0;
        m_capacity = InlineCapacity;
    }
    // Takes the bytes held inline or the pointer to the block, whichever the
    // other holds, leaving it empty; size and capacity are already taken.
    void takeBytesOf(MidiData& other) noexcept
    {
        std::memcpy(m_inline, other.m_inline, sizeof m_inline);
        other.m_size = 0;
        other.m_capacity = InlineCapacity;
    }

    union {
        std::uint8_t m_inline[InlineCapacity];
        std::uint8_t* m_heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = InlineCapacity;
};

} // namespace morvane::palvero
