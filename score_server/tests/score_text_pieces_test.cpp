#include "framework/cancellation.h"
#include "framework/file_exception.h"
#include "framework/tests/temporary_directory.h"
#include "model/csound_score_text.h"
#include "model/score_text_pieces.h"
#include "model/text_files.h"
#include "tests/random_score_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace morvane;
using namespace morvane::palvero;

namespace {

void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Everything a read adds, to the bit: each note's opcode and p-fields, the
// room of the note list and the function statements; or the failure.
struct ReadResult
{
    std::vector<std::vector<std::uint64_t>> notes;
    char lastOpcode = 0;
    std::size_t capacity = 0;
    std::string functions;
    std::string failure;

    bool operator==(const ReadResult&) const = default;
};

// A score that holds a note, in a list without room to spare, and a
// function statement before the read.
ScoreData filledScore()
{
    ScoreData score;
    score.notes.reserve(1);
    score.notes.emplace_back(9, 9, 9, 9, 9, 9);
    score.functions = "f9 0 8 10 1\r\n";
    return score;
}

ReadResult resultOf(const ScoreData& score, std::string failure = {})
{
    ReadResult result;
    for (const CNote& note : score.notes) {
        std::vector<std::uint64_t> bits;
        for (const double value : note.pFields())
            bits.push_back(std::bit_cast<std::uint64_t>(value));
        result.notes.push_back(std::move(bits));
        result.lastOpcode = note.opcode();
    }
    result.capacity = score.notes.capacity();
    result.functions = score.functions;
    result.failure = std::move(failure);
    return result;
}

ReadResult read(const std::string& path, const ScoreTextPieces& pieces)
{
    ScoreData score = filledScore();
    try {
        readScoreFile(path, ScoreStatements::NotesAndFunctions, score, pieces);
    } catch (const framework::FileException& failure) {
        return resultOf(score, failure.message());
    }
    return resultOf(score);
}

const ScoreTextPieces OneThread{.most = 1};

// Pieces of any size, down to one byte, each read through a buffer that may
// be far shorter than its lines, on threads that may allocate or not.
ScoreTextPieces severalThreads(unsigned most, std::size_t buffer, bool mayAllocate = true)
{
    return {.most = most, .smallest = 1, .buffer = buffer, .threadsMayAllocate = mayAllocate};
}

class ScoreTextInPieces : public ::testing::Test
{
protected:
    std::string file(std::string_view name) const { return m_directory.file(name); }

    framework::test_support::TemporaryDirectory m_directory;
};

// Random texts, cut into pieces wherever the piece size falls, give the
// notes and function statements that one thread reads, and no more room.
TEST_F(ScoreTextInPieces, RandomTextsReadAsOnOneThread)
{
    test_support::RandomScoreText random(20261217);
    const std::string path = file("random.sco");
    for (int i = 0; i < 200; ++i) {
        const std::string text = random.text(1 + random.below(i < 180 ? 40 : 600));
        writeBytes(path, text);
        const ReadResult expected = read(path, OneThread);
        ASSERT_EQ(expected.failure, "");
        ASSERT_EQ(expected.capacity, expected.notes.size());
        for (const ScoreTextPieces& pieces :
             {severalThreads(2, 256 * 1024), severalThreads(3, 5), severalThreads(8, 64),
              severalThreads(5, 64, false),
              severalThreads(2 + static_cast<unsigned>(random.below(30)),
                             16 + random.below(4096))}) {
            ASSERT_TRUE(read(path, pieces) == expected)
                << "text " << i << " in " << pieces.most << " pieces through " << pieces.buffer
                << " bytes:\n"
                << text;
        }
    }
}

// A short text cut at every byte: in the middle of a CR LF, just before and
// after a line feed, inside numbers, and a last line without its end; read
// through buffers that cut its lines anywhere.
TEST_F(ScoreTextInPieces, EveryByteMayBeWhereAPieceBegins)
{
    const std::string path = file("short.sco");
    for (const std::string_view text :
         {"f1 0 4096 10 1\r\ni1 0 1\r\n\r\n; i 9\n i 2\ni\t3 4.5e1 0x10\r\ri 4 -.5",
          "\ni1\n\ni2\r\n\r\nf3\r\n", "i 1 2 3 4 5 6 7 8 9 10 11 12\r\nf"}) {
        writeBytes(path, text);
        const ReadResult expected = read(path, OneThread);
        for (unsigned pieces = 2; pieces <= text.size(); ++pieces) {
            for (const std::size_t buffer : {1u, 3u, 4096u}) {
                ASSERT_TRUE(read(path, severalThreads(pieces, buffer)) == expected)
                    << pieces << " pieces through " << buffer << " bytes:\n"
                    << text;
            }
        }
    }
}

// A line past the limit in the middle of the text is refused, as on one
// thread, also where other pieces hold notes before and after it and where
// it covers whole pieces; the score keeps what it had.
TEST_F(ScoreTextInPieces, ALineLongerThanTheLimitIsRefusedAndAddsNothing)
{
    const std::string path = file("long.sco");
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "i " + std::to_string(i) + " 0 1 2 3 4 5 6 7 8\r\nf" + std::to_string(i) + "\r\n";
    const std::string tail = "\r\ni 2 0 1\r\nf 2\r\n";
    for (const std::uint64_t gap : {TextLineLimit, TextLineLimit + 1, TextLineLimit + 2}) {
        SCOPED_TRACE(gap);
        writeBytes(path, text);
        // A line of zero bytes, which take no disk, then the tail.
        std::filesystem::resize_file(path, text.size() + gap);
        std::ofstream(path, std::ios::binary | std::ios::app) << tail;
        const bool refused = gap > TextLineLimit;
        const ReadResult expected = read(path, OneThread);
        EXPECT_EQ(expected.failure.empty(), !refused) << expected.failure;
        if (refused) {
            EXPECT_EQ(expected.failure,
                      path + " was not read: a line of it is longer than 16 MiB.");
            EXPECT_EQ(expected.notes, resultOf(filledScore()).notes);
            EXPECT_EQ(expected.functions, filledScore().functions);
        } else {
            EXPECT_EQ(expected.notes.size(), 1002u);
        }
        for (const unsigned pieces : {2u, 5u, 16u})
            EXPECT_TRUE(read(path, severalThreads(pieces, 4096)) == expected) << pieces;
    }
}

class ScoreTextPiecesPasses : public ScoreTextInPieces
{
protected:
    // Notes of many p-fields, which hold memory of their own, and functions.
    static std::string notesAndFunctions(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += "i " + std::to_string(i) + " 0 1 2 3 4 5 6 7 8 9 10\r\n";
            text += "f" + std::to_string(i) + " 0 16 10 1\r\n";
        }
        return text;
    }

    // Reads the file at path in four pieces, with `between` done after the
    // counting pass.
    bool readInPieces(const std::string& path, const std::function<void()>& between,
                      const ScoreTextPieces& how = {.buffer = 4096})
    {
        const framework::FileStream text(path, CsoundTextStreamLimit);
        return readScoreTextInPieces(text, 4, how, m_score, between);
    }

    void expectScoreAsBefore() const
    {
        const ScoreData before = filledScore();
        ASSERT_EQ(m_score.notes.size(), before.notes.size());
        EXPECT_EQ(m_score.notes.front().pFields()[0], 9.0);
        EXPECT_EQ(m_score.functions, before.functions);
    }

    ScoreData m_score = filledScore();
};

// A failure in the reading pass (cancellation before it, a line past the
// limit that shows only then, after notes were made) leaves it with the
// notes made so far destroyed (the leak check sees their p-fields) and
// nothing added.
TEST_F(ScoreTextPiecesPasses, AFailureOfTheReadingPassAddsNothing)
{
    const std::string path = file("notes.sco");
    writeBytes(path, notesAndFunctions(2000));
    EXPECT_THROW(readInPieces(path, [] { framework::requestCancellation(); }),
                 framework::WorkCancelled);
    framework::clearCancellation();
    expectScoreAsBefore();

    // Enough notes that every piece holds some, then a line as long as the
    // limit allows; in the reading pass, a line too long after some notes.
    std::string text = notesAndFunctions(1000);
    text += std::string(TextLineLimit, ';') + "\r\n" + notesAndFunctions(1000);
    writeBytes(path, text);
    const std::string longer = notesAndFunctions(1000) + std::string(TextLineLimit + 1, ';');
    try {
        readInPieces(path, [&] { writeBytes(path, longer); });
        ADD_FAILURE() << "read";
    } catch (const framework::FileException& failure) {
        EXPECT_EQ(failure.message(), path + " was not read: a line of it is longer than 16 MiB.");
    }
    expectScoreAsBefore();

    writeBytes(path, text);
    EXPECT_EQ(readInPieces(path, {}), true);
    EXPECT_EQ(m_score.notes.size(), 2001u);
    EXPECT_EQ(m_score.notes.back().pFieldCount(), 12u);
}

// A text that changes between the two passes (more or fewer notes, longer
// or shorter function statements, in any piece) is never read past the room
// that the counting pass made: the pieces add nothing and say so, and the
// caller reads the text again in one pass.
TEST_F(ScoreTextPiecesPasses, ATextThatChangesBetweenThePassesAddsNothing)
{
    const std::string path = file("changing.sco");
    const std::string text = notesAndFunctions(200);
    const std::size_t middle = text.find("\r\n", text.size() / 2) + 2;
    const std::size_t last = text.rfind("\r\n", text.size() - 3) + 2;
    const auto with = [&text](std::size_t at, char c) {
        std::string changed = text;
        changed[at] = c;
        return changed;
    };
    const std::string changed[] = {
        with(0, ';'),
        with(text.find('f'), 'i'),
        with(text.find(" 16"), '\n'),
        with(middle, text[middle] == 'i' ? 'f' : 'i'),
        with(middle, ';'),
        with(last, ';'),
        text.substr(0, text.size() / 2),
    };
    for (const std::string& rewritten : changed) {
        writeBytes(path, text);
        EXPECT_EQ(readInPieces(path, [&] { writeBytes(path, rewritten); }), false);
        expectScoreAsBefore();
    }

    writeBytes(path, text);
    ScoreData score = filledScore();
    readScoreFile(path, ScoreStatements::NotesAndFunctions, score, severalThreads(4, 64));
    EXPECT_EQ(score.notes.size(), 201u);
    EXPECT_EQ(score.notes.capacity(), 201u);
}

// Threads that run out of memory, or that may not allocate and meet a note
// that needs memory (more than six p-fields, a number that is no plain
// decimal), add nothing and leave the text to one pass, which reads it all.
TEST_F(ScoreTextPiecesPasses, ThreadsShortOfMemoryLeaveTheTextToOnePass)
{
    const std::string path = file("notes.sco");
    writeBytes(path, notesAndFunctions(2000));
    EXPECT_EQ(readInPieces(path, [] { throw std::bad_alloc(); }), false);
    expectScoreAsBefore();

    const ScoreTextPieces withoutMemory{.buffer = 4096, .threadsMayAllocate = false};
    std::string plain;
    for (int i = 0; i < 2000; ++i)
        plain += "i " + std::to_string(i) + " 0 1 2 3 4\r\nf" + std::to_string(i) + "\r\n";
    for (const std::string_view needsMemory : {"i 1 2 3 4 5 6 7", "i 1 2e3"}) {
        SCOPED_TRACE(needsMemory);
        std::string withOne = plain;
        withOne.insert(withOne.find('\n', withOne.size() * 3 / 4) + 1,
                       std::string(needsMemory) + "\r\n");
        writeBytes(path, withOne);
        EXPECT_EQ(readInPieces(path, {}, withoutMemory), false);
        expectScoreAsBefore();
        EXPECT_TRUE(read(path, severalThreads(4, 4096, false)) == read(path, OneThread));
    }
    writeBytes(path, plain);
    EXPECT_EQ(readInPieces(path, {}, withoutMemory), true);
    EXPECT_EQ(m_score.notes.size(), 2001u);
}

} // namespace
