// A pass over many notes is bound by how fast memory can be read, which one
// core cannot reach: a large score is read in slices on several threads, and
// the slices' results are joined in note order, so that the result is the one
// a single pass in note order would find.
#pragma once

#include "framework/slices_on_threads.h"
#include "model/note_list.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace morvane::palvero {

// The result of pass(first, last) over every note, with joinLater(earlier,
// later) folding the result of a later slice into that of the slices before.
template <typename Result, typename Pass, typename JoinLater>
Result passOverNotesInSlices(const NoteList& notes, Pass pass, JoinLater joinLater)
{
    constexpr std::size_t NotesPerSlice = std::size_t{1} << 18;
    constexpr unsigned MaximumSlices = 8;
    const CNote* first = notes.begin();
    const std::size_t count = notes.size();
    const unsigned slices = static_cast<unsigned>(
        std::min<std::size_t>({count / NotesPerSlice, MaximumSlices, framework::usableCores()}));
    if (slices < 2)
        return pass(first, first + count);
    const std::size_t sliceSize = (count + slices - 1) / slices;
    std::array<Result, MaximumSlices> sliceResults;
    framework::runSlicesOnThreads(slices, [&](unsigned i) {
        const std::size_t begin = std::min(count, i * sliceSize);
        sliceResults[i] = pass(first + begin, first + std::min(count, begin + sliceSize));
    });
    for (unsigned i = 1; i < slices; ++i)
        joinLater(sliceResults[0], sliceResults[i]);
    return sliceResults[0];
}

} // namespace morvane::palvero
