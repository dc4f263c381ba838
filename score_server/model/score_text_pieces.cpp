#include "model/score_text_pieces.h"

#include "framework/large_blocks.h"
#include "model/score_text_piece_lines.h"
#include "model/score_text_statements.h"
#include "model/text_files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string_view>
#include <vector>

namespace morvane::palvero {

namespace {

using framework::FileStream;

// A note line longer than its piece's buffer. Its note stands made in its
// place, without the line's p-fields, until the calling thread reads them.
struct HandedOnNote
{
    CNote* note;
    std::uint64_t offset;
    std::uint64_t length;
};

enum class PieceReading
{
    AsCounted,
    // The piece held other lines than counted (the file changed), or a note
    // that its thread could only make with memory that it may not take: one
    // pass reads the text.
    ForOnePass,
    Failed,
};

// The lines of the text that begin at a byte from `from` up to `to`, and
// what becomes of them. Each piece stands on cache lines of its own, since
// its thread counts into it line by line.
struct alignas(64) Piece
{
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::span<char> buffer;
    // Found by the counting pass.
    std::size_t noteLines = 0;
    std::size_t functionBytes = 0;
    // The note lines longer than the buffer, and the longest of them.
    std::size_t longNoteLines = 0;
    std::uint64_t longestNoteLine = 0;
    // The piece's part of the room, after the parts of the pieces before.
    CNote* notes = nullptr;
    char* functions = nullptr;
    HandedOnNote* handedOn = nullptr;
    // Made by the reading pass.
    std::size_t notesMade = 0;
    std::size_t functionBytesCopied = 0;
    std::size_t notesHandedOn = 0;
    PieceReading reading = PieceReading::AsCounted;
    std::exception_ptr failure;
};

PieceLines linesOf(const FileStream& text, const Piece& piece)
{
    return {text, piece.from, piece.to, piece.buffer, TextLineLimit};
}

void countStatements(const FileStream& text, Piece& piece)
{
    PieceLines lines = linesOf(text, piece);
    PieceLine line;
    while (lines.next(line)) {
        if (isNoteLine(line.head())) {
            ++piece.noteLines;
            if (!line.whole()) {
                ++piece.longNoteLines;
                piece.longestNoteLine = std::max(piece.longestNoteLine, line.length);
            }
        } else if (isFunctionLine(line.head())) {
            piece.functionBytes += line.length + ScoreLineEnd.size();
        }
    }
}

// Reads a line that was measured before into `into`; false when the file no
// longer holds such a statement there.
bool readLineAgain(const FileStream& text, std::uint64_t offset, std::size_t length, char* into,
                   bool (*isStatement)(std::string_view))
{
    const std::string_view line(into, text.readAt(into, length, offset));
    return line.size() == length && isStatement(line) && line.find('\n') == std::string_view::npos;
}

// Makes the line's note in the piece's room, or, for a line longer than the
// buffer, makes it empty and hands the line on; never past the room that
// the counting pass found, and without memory of its own unless allowed.
bool makeNote(Piece& piece, const PieceLine& line, bool mayAllocate)
{
    if (piece.notesMade == piece.noteLines ||
        (!line.whole() && piece.notesHandedOn == piece.longNoteLines))
        return false;
    CNote* note = new (piece.notes + piece.notesMade) CNote();
    ++piece.notesMade;
    if (!line.whole())
        piece.handedOn[piece.notesHandedOn++] = {note, line.offset, line.length};
    else if (mayAllocate)
        note->setText(line.text);
    else
        return note->setPlainText(line.text);
    return true;
}

// Copies a function statement and its line end into the piece's room; one
// longer than the buffer is read again, straight into its place.
bool copyFunction(const FileStream& text, Piece& piece, const PieceLine& line)
{
    const std::uint64_t bytes = line.length + ScoreLineEnd.size();
    if (bytes > piece.functionBytes - piece.functionBytesCopied)
        return false;
    char* into = piece.functions + piece.functionBytesCopied;
    if (line.whole())
        std::memcpy(into, line.text.data(), line.text.size());
    else if (!readLineAgain(text, line.offset, line.length, into, isFunctionLine))
        return false;
    std::memcpy(into + line.length, ScoreLineEnd.data(), ScoreLineEnd.size());
    piece.functionBytesCopied += bytes;
    return true;
}

void readStatements(const FileStream& text, Piece& piece, bool mayAllocate)
{
    PieceLines lines = linesOf(text, piece);
    PieceLine line;
    bool onThisThread = true;
    while (onThisThread && lines.next(line)) {
        if (isNoteLine(line.head()))
            onThisThread = makeNote(piece, line, mayAllocate);
        else if (isFunctionLine(line.head()))
            onThisThread = copyFunction(text, piece, line);
    }
    if (!onThisThread || piece.notesMade != piece.noteLines ||
        piece.notesHandedOn != piece.longNoteLines ||
        piece.functionBytesCopied != piece.functionBytes)
        piece.reading = PieceReading::ForOnePass;
}

bool readHandedOnNote(const FileStream& text, const HandedOnNote& handedOn, std::span<char> line)
{
    if (handedOn.length > line.size() ||
        !readLineAgain(text, handedOn.offset, handedOn.length, line.data(), isNoteLine))
        return false;
    handedOn.note->setText({line.data(), handedOn.length});
    return true;
}

// The room that the note list and the function statements make for the
// pieces' statements, given back unless the read is kept: the notes made in
// it are destroyed and the function statements cut back.
class RoomForPieces
{
public:
    RoomForPieces(ScoreData& score, std::vector<Piece>& pieces, std::size_t noteLines,
                  std::size_t functionBytes)
        : m_score(score), m_pieces(pieces), m_functionsBefore(score.functions.size())
    {
        m_score.notes.reserve(m_score.notes.size() + noteLines);
        m_score.functions.resize(m_functionsBefore + functionBytes);
    }
    ~RoomForPieces()
    {
        if (m_kept)
            return;
        for (Piece& piece : m_pieces) {
            for (std::size_t i = 0; i < piece.notesMade; ++i)
                piece.notes[i].~CNote();
        }
        m_score.functions.resize(m_functionsBefore);
    }
    RoomForPieces(const RoomForPieces&) = delete;
    RoomForPieces& operator=(const RoomForPieces&) = delete;

    CNote* notes() { return m_score.notes.freeRoom(); }
    char* functions() { return m_score.functions.data() + m_functionsBefore; }
    // The notes made become the last notes of the list.
    void keep(std::size_t notesMade)
    {
        m_score.notes.appendMade(notesMade);
        m_kept = true;
    }

private:
    ScoreData& m_score;
    std::vector<Piece>& m_pieces;
    std::size_t m_functionsBefore;
    bool m_kept = false;
};

bool readInPieces(const FileStream& text, unsigned count, const ScoreTextPieces& how,
                  ScoreData& score, const std::function<void()>& betweenPasses)
{
    const std::uint64_t size = text.size().value();
    const std::size_t bufferSize =
        std::max<std::size_t>(std::min(AllPieceBuffers / count, how.buffer), 1);
    const framework::MappedBlock buffers(bufferSize * count);
    std::vector<Piece> pieces(count);
    for (unsigned i = 0; i < count; ++i) {
        pieces[i].from = size / count * i;
        pieces[i].to = i + 1 == count ? size : size / count * (i + 1);
        pieces[i].buffer = {buffers.data() + bufferSize * i, bufferSize};
    }
    framework::runSlicesOnThreads(count, [&](unsigned i) { countStatements(text, pieces[i]); });
    if (betweenPasses)
        betweenPasses();

    std::size_t noteLines = 0;
    std::size_t functionBytes = 0;
    std::size_t longNoteLines = 0;
    std::uint64_t longestNoteLine = 0;
    for (const Piece& piece : pieces) {
        noteLines += piece.noteLines;
        functionBytes += piece.functionBytes;
        longNoteLines += piece.longNoteLines;
        longestNoteLine = std::max(longestNoteLine, piece.longestNoteLine);
    }
    // A text without statements is read only once.
    if (noteLines == 0 && functionBytes == 0)
        return true;

    std::vector<HandedOnNote> handedOn(longNoteLines);
    RoomForPieces room(score, pieces, noteLines, functionBytes);
    CNote* noteRoom = room.notes();
    char* functionRoom = room.functions();
    HandedOnNote* handedOnRoom = handedOn.data();
    for (Piece& piece : pieces) {
        piece.notes = noteRoom;
        piece.functions = functionRoom;
        piece.handedOn = handedOnRoom;
        noteRoom += piece.noteLines;
        functionRoom += piece.functionBytes;
        handedOnRoom += piece.longNoteLines;
    }
    framework::runSlicesOnThreads(count, [&](unsigned i) {
        try {
            readStatements(text, pieces[i], how.threadsMayAllocate);
        } catch (...) {
            pieces[i].failure = std::current_exception();
            pieces[i].reading = PieceReading::Failed;
        }
    });

    // In file order, as one pass meets them: each piece's handed-on notes,
    // one at a time through one buffer, then what stopped the piece.
    const auto line = std::make_unique_for_overwrite<char[]>(longestNoteLine);
    for (const Piece& piece : pieces) {
        for (std::size_t i = 0; i < piece.notesHandedOn; ++i) {
            if (!readHandedOnNote(text, piece.handedOn[i], {line.get(), longestNoteLine}))
                return false;
        }
        if (piece.reading == PieceReading::Failed)
            std::rethrow_exception(piece.failure);
        if (piece.reading == PieceReading::ForOnePass)
            return false;
    }
    room.keep(noteLines);
    return true;
}

} // namespace

bool readScoreTextInPieces(const FileStream& text, unsigned count, const ScoreTextPieces& pieces,
                           ScoreData& score, const std::function<void()>& betweenPasses)
{
    try {
        return readInPieces(text, count, pieces, score, betweenPasses);
    } catch (const std::bad_alloc&) {
        // Threads may need memory that one pass does without.
        return false;
    }
}

} // namespace morvane::palvero
