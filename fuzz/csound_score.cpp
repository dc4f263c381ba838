// A Csound score text (".sco") read into a new score object; then read again
// on one thread and in pieces of a few bytes on several threads, through
// buffers of a few bytes, on threads that may allocate or not, which must add
// the same notes, to the bit, and the same function statements, or fail the
// same way.
#include "framework/file_exception.h"
#include "model/csound_score_text.h"
#include "support/input_file.h"
#include "support/score_import.h"

#include <bit>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace morvane::palvero;

struct Outcome
{
    std::vector<std::uint64_t> fields;
    std::string functions;
    std::string failure;

    bool operator==(const Outcome&) const = default;
};

Outcome readScoreText(const std::string& path, const ScoreTextPieces& pieces)
{
    ScoreData score;
    score.functions = "f0\r\n";
    Outcome outcome;
    try {
        readScoreFile(path, ScoreStatements::NotesAndFunctions, score, pieces);
    } catch (const morvane::framework::FileException& failure) {
        outcome.failure = failure.message();
    } catch (const std::bad_alloc&) {
        outcome.failure = "memory";
    }
    for (const CNote& note : score.notes) {
        outcome.fields.push_back(note.pFieldCount());
        for (const double value : note.pFields())
            outcome.fields.push_back(std::bit_cast<std::uint64_t>(value));
    }
    outcome.functions = score.functions;
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    morvane::fuzz::importIntoNewScore("input.sco", data, size, &CScore::importScore);

    const std::string path = morvane::fuzz::writeInputFile("input.sco", data, size);
    const ScoreTextPieces severalThreads{.most = 2 + static_cast<unsigned>(size % 7),
                                         .smallest = 1,
                                         .buffer = 1 + size % 13,
                                         .threadsMayAllocate = size % 3 != 0};
    if (readScoreText(path, {.most = 1}) != readScoreText(path, severalThreads))
        std::abort();
    return 0;
}
