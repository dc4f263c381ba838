// Reading a long score text on several threads at once.
#pragma once

#include "framework/file_read.h"
#include "model/score_data.h"

#include <cstddef>
#include <functional>

namespace morvane::palvero {

// Adds the notes and function statements of the regular file that `text`
// reads (size() tells) to the score, as reading its lines in order would:
// the text is cut into `pieces` pieces of about the same size, each of which
// holds the lines that begin in it. A counting pass over the pieces, one
// thread each, finds how many notes and how much function text each piece
// holds; the note list and the function statements then make room for all
// of them, and a reading pass, again one thread a piece, makes each piece's
// notes in place in its own part of that room (so that the thread that
// fills the pages of the note list is the first to touch them) and copies
// its function statements into their place in file order. Each piece is
// read through a buffer of its own of `buffer` bytes.
//
// Returns false, having added nothing, when the reading pass found other
// lines than the counting pass (the file changed in between): the caller
// then reads it in one pass. A failure (of the file, a line longer than
// TextLineLimit, memory, cancellation) is the one that reading the lines in
// order meets first; it leaves the score's note list and function statements
// as long as before, the room made for them aside. betweenPasses, when given,
// is called after the counting pass.
bool readScoreTextInPieces(const framework::FileStream& text, unsigned pieces, std::size_t buffer,
                           ScoreData& score, const std::function<void()>& betweenPasses = {});

} // namespace morvane::palvero
