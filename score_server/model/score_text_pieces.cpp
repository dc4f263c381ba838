#include "model/score_text_pieces.h"

#include "framework/slices_on_threads.h"
#include "model/score_text_statements.h"
#include "model/text_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace morvane::palvero {

namespace {

using framework::FileLines;
using framework::FileStream;

// The lines of the text that begin at a byte from `from` up to `to`, and
// what becomes of them. Each piece stands on cache lines of its own, since
// its thread counts into it line by line.
struct alignas(64) Piece
{
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // Found by the counting pass.
    std::size_t noteLines = 0;
    std::size_t functionBytes = 0;
    // The piece's part of the room, after the parts of the pieces before.
    CNote* notes = nullptr;
    char* functions = nullptr;
    // Made by the reading pass.
    std::size_t notesMade = 0;
    std::size_t functionBytesCopied = 0;
    bool asCounted = true;
};

// Calls readLine with each line of the piece, in order, until it returns
// false. A line that begins before the piece is read as far as its end to
// find where the piece's first line begins; the piece's last line is read
// whole, also where it goes on past the piece.
template <class ReadLine>
void forEachLineOf(const FileStream& text, const Piece& piece, std::size_t buffer,
                   ReadLine readLine)
{
    const std::uint64_t start = piece.from == 0 ? 0 : piece.from - 1;
    FileLines lines(text.partFrom(start, buffer), TextLineLimit);
    std::string_view line;
    // From the byte before the piece: the end of the line before, which is
    // empty when that byte is its line feed.
    if (piece.from > 0 && !lines.nextLine(line))
        return;
    while (start + lines.consumed() < piece.to && lines.nextLine(line)) {
        if (!readLine(line))
            return;
    }
}

void countStatements(const FileStream& text, Piece& piece, std::size_t buffer)
{
    forEachLineOf(text, piece, buffer, [&piece](std::string_view line) {
        if (isNoteLine(line)) {
            ++piece.noteLines;
        } else if (isFunctionLine(line)) {
            piece.functionBytes += line.size() + ScoreLineEnd.size();
        }
        return true;
    });
}

// Makes the piece's notes and copies its function statements, never past
// the room that the counting pass found for them.
void readStatements(const FileStream& text, Piece& piece, std::size_t buffer)
{
    forEachLineOf(text, piece, buffer, [&piece](std::string_view line) {
        if (isNoteLine(line)) {
            if (piece.notesMade == piece.noteLines) {
                piece.asCounted = false;
                return false;
            }
            CNote* note = new (piece.notes + piece.notesMade) CNote();
            ++piece.notesMade;
            note->setText(line);
        } else if (isFunctionLine(line)) {
            const std::size_t bytes = line.size() + ScoreLineEnd.size();
            if (bytes > piece.functionBytes - piece.functionBytesCopied) {
                piece.asCounted = false;
                return false;
            }
            char* into = piece.functions + piece.functionBytesCopied;
            std::memcpy(into, line.data(), line.size());
            std::memcpy(into + line.size(), ScoreLineEnd.data(), ScoreLineEnd.size());
            piece.functionBytesCopied += bytes;
        }
        return true;
    });
    if (piece.notesMade != piece.noteLines || piece.functionBytesCopied != piece.functionBytes)
        piece.asCounted = false;
}

void destroyMadeNotes(std::vector<Piece>& pieces) noexcept
{
    for (Piece& piece : pieces) {
        for (std::size_t i = 0; i < piece.notesMade; ++i)
            piece.notes[i].~CNote();
        piece.notesMade = 0;
    }
}

} // namespace

bool readScoreTextInPieces(const FileStream& text, unsigned count, std::size_t buffer,
                           ScoreData& score, const std::function<void()>& betweenPasses)
{
    const std::uint64_t size = text.size().value();
    std::vector<Piece> pieces(count);
    for (unsigned i = 0; i < count; ++i) {
        pieces[i].from = size / count * i;
        pieces[i].to = i + 1 == count ? size : size / count * (i + 1);
    }
    framework::runSlicesOnThreads(count,
                                  [&](unsigned i) { countStatements(text, pieces[i], buffer); });
    if (betweenPasses)
        betweenPasses();

    std::size_t noteLines = 0;
    std::size_t functionBytes = 0;
    for (const Piece& piece : pieces) {
        noteLines += piece.noteLines;
        functionBytes += piece.functionBytes;
    }
    // A text without statements is read only once.
    if (noteLines == 0 && functionBytes == 0)
        return true;

    NoteList& notes = score.notes;
    std::string& functions = score.functions;
    const std::size_t functionsBefore = functions.size();
    notes.reserve(notes.size() + noteLines);
    functions.resize(functionsBefore + functionBytes);
    CNote* noteRoom = notes.freeRoom();
    char* functionRoom = functions.data() + functionsBefore;
    for (Piece& piece : pieces) {
        piece.notes = noteRoom;
        piece.functions = functionRoom;
        noteRoom += piece.noteLines;
        functionRoom += piece.functionBytes;
    }
    try {
        framework::runSlicesOnThreads(count,
                                      [&](unsigned i) { readStatements(text, pieces[i], buffer); });
    } catch (...) {
        destroyMadeNotes(pieces);
        functions.resize(functionsBefore);
        throw;
    }
    if (!std::all_of(pieces.begin(), pieces.end(),
                     [](const Piece& piece) { return piece.asCounted; })) {
        destroyMadeNotes(pieces);
        functions.resize(functionsBefore);
        return false;
    }
    notes.appendMade(noteLines);
    return true;
}

} // namespace morvane::palvero
