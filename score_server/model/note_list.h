// The numeric notes of a score, in order.
#pragma once

#include "framework/large_blocks.h"
#include "model/note.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <utility>

namespace morvane::palvero {

// The notes in one contiguous array that grows without copying notes and,
// once large, lives in huge pages (framework::GrowableBlock); notes are
// moved about as bytes, which CNote allows.
//
// Every access that can change a note marks the list as changed, so that
// what is derived from the notes (the display's extent and index by start)
// can tell by contentStamp() whether it still holds.
class NoteList
{
public:
    using value_type = CNote;
    using iterator = CNote*;
    using const_iterator = const CNote*;

    NoteList() = default;
    NoteList(std::initializer_list<CNote> notes);
    NoteList(const NoteList& other);
    NoteList(NoteList&& other) noexcept;
    NoteList& operator=(const NoteList& other);
    NoteList& operator=(NoteList&& other) noexcept;
    NoteList& operator=(std::initializer_list<CNote> notes);
    ~NoteList();

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t capacity() const { return m_block.size() / sizeof(CNote); }

    const CNote& operator[](std::size_t index) const { return notes()[index]; }
    CNote& operator[](std::size_t index) { return changeableNotes()[index]; }
    const CNote& front() const { return notes()[0]; }
    const CNote& back() const { return notes()[m_size - 1]; }
    const_iterator begin() const { return notes(); }
    const_iterator end() const { return notes() + m_size; }
    iterator begin() { return changeableNotes(); }
    iterator end() { return changeableNotes() + m_size; }

    template <class... Arguments> CNote& emplace_back(Arguments&&... arguments)
    {
        if (m_size == capacity())
            grow(m_size + 1);
        CNote* note = new (changeableNotes() + m_size) CNote(std::forward<Arguments>(arguments)...);
        ++m_size;
        return *note;
    }
    void push_back(const CNote& note) { emplace_back(note); }

    // Makes room for `count` notes in all. Throws std::bad_alloc.
    void reserve(std::size_t count);
    // The room after the last note, as far as the capacity: notes may be
    // made there in place, several threads each filling a part of its own,
    // and join the list by appendMade(). Until then they are no part of it,
    // and whoever made them destroys them.
    CNote* freeRoom() { return changeableNotes() + m_size; }
    // The first `count` notes of the free room, all made, become the last
    // notes of the list.
    void appendMade(std::size_t count) { m_size += count; }
    // Drops notes from the end, or appends fresh ones. A list emptied so
    // gives its room back, so that a score that is emptied and filled again
    // never holds the room of its old notes beside the new ones.
    void resize(std::size_t count);
    void clear() { resize(0); }
    // Gives back the room beyond the notes.
    void shrinkToFit();
    iterator erase(const_iterator position);
    void swap(NoteList& other) noexcept;

    // Identifies the notes as they are now: it changes whenever they may
    // have changed, and no two states of any two lists share one.
    std::uint64_t contentStamp() const;

private:
    const CNote* notes() const { return static_cast<const CNote*>(m_block.data()); }
    CNote* changeableNotes()
    {
        m_stamp = 0;
        return static_cast<CNote*>(m_block.data());
    }
    // Makes room for at least `count` notes, doubling as a list grows.
    void grow(std::size_t count);
    void setCapacity(std::size_t count);
    void destroyFrom(std::size_t first) noexcept;

    framework::GrowableBlock m_block;
    std::size_t m_size = 0;
    // 0 until asked for after a change.
    mutable std::uint64_t m_stamp = 0;
};

} // namespace morvane::palvero
