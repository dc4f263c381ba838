// Reading a long score text on several threads at once.
#pragma once

#include "framework/file_read.h"
#include "framework/memory_budget.h"
#include "framework/slices_on_threads.h"
#include "model/score_data.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace morvane::palvero {

// How a score text in a regular file is cut into pieces that threads of
// their own read at the same time.
struct ScoreTextPieces
{
    // The most pieces: one for each core that the process may use.
    unsigned most = framework::usableCores();
    // The fewest bytes in a piece, so that a short text is read on one thread.
    std::uint64_t smallest = framework::kMebibyte;
    // The most bytes of the buffer through which each piece is read; the
    // buffers of all pieces together take at most AllPieceBuffers.
    std::size_t buffer = 256 * 1024;
    // Whether the threads may take memory of their own, for notes of more
    // than six p-fields or of numbers that are not plain decimals. Under a
    // limit of the address space they may not: a text with such a note is
    // then read in one pass, so that no thread leaves the C library's
    // allocator holding a region that the one pass would need.
    bool threadsMayAllocate = !framework::addressSpaceIsLimited();
};

// So that many cores read through no more memory than a few.
inline constexpr std::size_t AllPieceBuffers = 2 * framework::kMebibyte;

// Adds the notes and function statements of the regular file that `text`
// reads (size() tells) to the score, as reading its lines in order would:
// the text is cut into `count` pieces of about the same size, each of which
// holds the lines that begin in it. A counting pass over the pieces, one
// thread each, finds how many notes and how much function text each piece
// holds; the note list and the function statements then make room for all
// of them, and a reading pass, again one thread a piece, makes each piece's
// notes in place in its own part of that room (so that the thread that
// fills the pages of the note list is the first to touch them) and copies
// its function statements into their place in file order.
//
// A thread holds nothing but its piece's buffer (PieceLines), on a stack of
// its own (runSliceFunctionOnThreads): a function statement longer than the
// buffer is read straight into its place, and a note line longer than the
// buffer is handed on to the calling thread, which makes those notes one at
// a time once the pieces are read. So the threads together hold no more
// than AllPieceBuffers beyond what the score keeps, however many there are
// and however long the lines, and they take no memory of their own unless
// a note's p-fields need it (see threadsMayAllocate).
//
// Returns false, having added nothing, when the reading pass found other
// lines than the counting pass (the file changed in between), when a thread
// met a note that it may not allocate for, or when the threads ran out of
// memory: the caller then reads the text in one pass. A
// failure (of the file, a line longer than TextLineLimit, cancellation) is
// the one that reading the lines in order meets first; it leaves the score's
// note list and function statements as long as before, the room made for
// them aside. betweenPasses, when given, is called after the counting pass.
bool readScoreTextInPieces(const framework::FileStream& text, unsigned count,
                           const ScoreTextPieces& pieces, ScoreData& score,
                           const std::function<void()>& betweenPasses = {});

} // namespace morvane::palvero
