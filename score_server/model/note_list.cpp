/*
 * Keeps the notes as objects made in place in a GrowableBlock. m_size counts the made notes, and
 * the block's size in bytes sets the capacity. Notes are destroyed explicitly and moved by raw
 * byte copies. Every non-const access goes through changeableNotes, which clears the stamp, and
 * contentStamp draws a fresh number from one shared counter the next time it is asked.
 */
#include "model/note_list.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace morvane::palvero {

namespace {

// The counter is shared by all lists and starts at 0, so issued stamps begin at 1 and 0 can stand
// for none issued.
std::atomic<std::uint64_t> lastStamp{0};

// The first growth of an empty list makes room for eight notes.
constexpr std::size_t SmallestCapacity = 8;

} // namespace

NoteList::NoteList(std::initializer_list<CNote> notes)
{
    reserve(notes.size());
    for (const CNote& note : notes)
        emplace_back(note);
}

NoteList::NoteList(const NoteList& other)
{
    try {
        reserve(other.size());
        for (const CNote& note : other)
            emplace_back(note);
    } catch (...) {
        // A constructor that throws runs no destructor, so the notes made so far are destroyed
        // here.
        destroyFrom(0);
        throw;
    }
}

NoteList::NoteList(NoteList&& other) noexcept
    : m_block(std::move(other.m_block)), m_size(std::exchange(other.m_size, 0))
{
    other.m_stamp = 0;
}

NoteList& NoteList::operator=(const NoteList& other)
{
    if (this != &other) {
        // The list is copied and then swapped, so a failed copy leaves this list unchanged.
        NoteList copy(other);
        swap(copy);
    }
    return *this;
}

NoteList& NoteList::operator=(NoteList&& other) noexcept
{
    if (this != &other) {
        destroyFrom(0);
        m_block = std::move(other.m_block);
        m_size = std::exchange(other.m_size, 0);
        other.m_stamp = 0;
    }
    return *this;
}

NoteList& NoteList::operator=(std::initializer_list<CNote> notes)
{
    NoteList copy(notes);
    swap(copy);
    return *this;
}

NoteList::~NoteList()
{
    destroyFrom(0);
}

void NoteList::reserve(std::size_t count)
{
    if (count > capacity())
        setCapacity(count);
}

void NoteList::grow(std::size_t count)
{
    // A full list of 8 that gains a note grows to max(9, 16, 8) = 16.
    setCapacity(std::max({count, 2 * capacity(), SmallestCapacity}));
}

void NoteList::setCapacity(std::size_t count)
{
    // This rejects a capacity whose size in bytes would overflow size_t.
    if (count > SIZE_MAX / sizeof(CNote))
        throw std::bad_alloc();
    m_block.resize(count * sizeof(CNote));
}

void NoteList::resize(std::size_t count)
{
    if (count <= m_size) {
        destroyFrom(count);
        if (count == 0)
            m_block.resize(0);
        return;
    }
    reserve(count);
    CNote* notes = changeableNotes();
    // The added notes are default notes: opcode i and six p-fields of 0.0.
    for (std::size_t i = m_size; i < count; ++i)
        new (notes + i) CNote();
    m_size = count;
}

void NoteList::shrinkToFit()
{
    if (capacity() > m_size)
        setCapacity(m_size);
}

NoteList::iterator NoteList::erase(const_iterator position)
{
    const auto index = static_cast<std::size_t>(position - notes());
    CNote* notes = changeableNotes();
    notes[index].~CNote();
    // The later notes slide down one place as raw bytes, which CNote allows. The destroyed note's
    // bytes are overwritten and never destroyed twice.
    std::memmove(static_cast<void*>(notes + index), static_cast<const void*>(notes + index + 1),
                 (m_size - index - 1) * sizeof(CNote));
    --m_size;
    return notes + index;
}

void NoteList::swap(NoteList& other) noexcept
{
    std::swap(m_block, other.m_block);
    std::swap(m_size, other.m_size);
    m_stamp = 0;
    other.m_stamp = 0;
}

std::uint64_t NoteList::contentStamp() const
{
    // Relaxed order suffices, since only the uniqueness of the number matters.
    if (m_stamp == 0)
        m_stamp = lastStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    return m_stamp;
}

void NoteList::destroyFrom(std::size_t first) noexcept
{
    CNote* notes = changeableNotes();
    for (std::size_t i = first; i < m_size; ++i)
        notes[i].~CNote();
    // The size shrinks only when first is smaller; a first at or beyond the size changes nothing
    // but the stamp.
    m_size = std::min(m_size, first);
}

} // namespace morvane::palvero
