/*
 * Fills out MidiData's allocating paths: reserve moves the bytes from the inline array into a heap
 * block once more than eight are needed, and copying goes through assign. Capacity above eight is
 * exactly what marks the heap form, so reserve keeps it consistent with which union member holds
 * data.
 */
#include "midi/midi_data.h"

#include <algorithm>
#include <limits>
#include <new>

namespace morvane::palvero {

MidiData::MidiData(std::span<const std::uint8_t> bytes) : m_inline{}
{
    assign(bytes);
}

MidiData::MidiData(const MidiData& other) : MidiData(std::span<const std::uint8_t>(other)) {}

MidiData& MidiData::operator=(const MidiData& other)
{
    if (this != &other)
        assign(other);
    return *this;
}

void MidiData::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    // Size and capacity are 32-bit, so larger requests fail as an allocation would.
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    auto* block = new std::uint8_t[capacity];
    std::copy_n(data(), m_size, block);
    // release resets size and capacity, so the size is saved before it and restored after.
    const std::uint32_t size = m_size;
    release();
    m_heap = block;
    m_size = size;
    m_capacity = static_cast<std::uint32_t>(capacity);
}

void MidiData::resize(std::size_t count, std::uint8_t value)
{
    reserve(count);
    if (count > m_size)
        std::fill(data() + m_size, data() + count, value);
    m_size = static_cast<std::uint32_t>(count);
}

void MidiData::assign(std::span<const std::uint8_t> bytes)
{
    // Zeroing the size first keeps reserve from copying old bytes that the copy below overwrites
    // anyway.
    m_size = 0;
    reserve(bytes.size());
    std::copy(bytes.begin(), bytes.end(), data());
    m_size = static_cast<std::uint32_t>(bytes.size());
}

bool operator==(const MidiData& a, std::span<const std::uint8_t> b)
{
    return std::ranges::equal(std::span<const std::uint8_t>(a), b);
}

} // namespace morvane::palvero
