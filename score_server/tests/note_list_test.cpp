#include "model/note_list.h"
#include "tests/note_fields.h"

#include <gtest/gtest.h>

using namespace morvane::palvero;
using morvane::palvero::test_support::fieldsOf;

namespace {

// Note i: six fields made from i, and every seventh note with i % 11 more.
CNote numberedNote(std::size_t i)
{
    const double x = static_cast<double>(i);
    CNote note(x, x + 0.5, 1, 8, 60, -x);
    if (i % 7 == 0)
        for (std::size_t extra = 0; extra < i % 11; ++extra)
            note.appendPField(x * 10 + extra);
    return note;
}

void expectNumberedNotes(const NoteList& notes, std::size_t count)
{
    ASSERT_EQ(notes.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(fieldsOf(notes[i]), fieldsOf(numberedNote(i))) << "note " << i;
}

} // namespace

// Enough notes to move the list from the C library's blocks into mapped
// ones, and on through several growths there.
TEST(NoteList, GrowsNoteByNoteKeepingEveryNote)
{
    constexpr std::size_t Count = 200'000;
    NoteList notes;
    for (std::size_t i = 0; i < Count; ++i)
        notes.emplace_back(numberedNote(i));
    expectNumberedNotes(notes, Count);

    notes.shrinkToFit();
    expectNumberedNotes(notes, Count);
    const NoteList copy = notes;
    notes.resize(10);
    expectNumberedNotes(notes, 10);
    expectNumberedNotes(copy, Count);
}

TEST(NoteList, ResizeAndEraseKeepTheOrder)
{
    NoteList notes{numberedNote(0), numberedNote(1), numberedNote(2)};
    notes.resize(5);
    EXPECT_EQ(fieldsOf(notes[4]), std::vector<double>(6, 0.0));
    notes.erase(notes.begin() + 1);
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[1].instrument(), 2.0);
}

TEST(NoteList, StampChangesWithEveryChangeAndOnlyThen)
{
    NoteList notes{numberedNote(1)};
    const NoteList& readOnly = notes;
    const std::uint64_t first = notes.contentStamp();
    EXPECT_EQ(readOnly[0].start(), 1.5);
    for (const CNote& note : readOnly)
        EXPECT_EQ(note.pFieldCount(), 6u);
    EXPECT_EQ(notes.contentStamp(), first);

    notes[0].setStart(3);
    const std::uint64_t second = notes.contentStamp();
    EXPECT_NE(second, first);
    notes.emplace_back();
    EXPECT_NE(notes.contentStamp(), second);

    // A copy, or a list that took over these notes, is a state of its own.
    const NoteList copy = notes;
    EXPECT_NE(copy.contentStamp(), notes.contentStamp());
    NoteList other;
    const std::uint64_t before = notes.contentStamp();
    other = std::move(notes);
    EXPECT_NE(other.contentStamp(), before);
}
