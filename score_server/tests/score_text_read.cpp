// Reads a score text in a process of its own, for tests that limit the
// process's address space or measure its peak memory:
//
//     score-text-read PATH PIECES [ROOM_MIB]
//
// reads the text at PATH on at most PIECES threads into a new score, under an
// address space of what the process holds when it starts and ROOM_MIB MiB
// more when that is given, then writes two lines: what the read gave (the
// number of notes and of function bytes, or its failure) and the peak
// resident memory of the process in KiB.
#include "framework/file_exception.h"
#include "model/csound_score_text.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <unistd.h>

using namespace morvane;
using namespace morvane::palvero;

namespace {

unsigned long number(std::string_view text)
{
    unsigned long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Limits the address space to what the process holds now and `room` more.
bool limitAddressSpace(unsigned long roomMiB)
{
    unsigned long pages = 0;
    if (!(std::ifstream("/proc/self/statm") >> pages))
        return false;
    const auto bytes = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
                       static_cast<rlim_t>(roomMiB) * 1024 * 1024;
    const rlimit limit{bytes, bytes};
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

std::string readScoreText(const std::string& path, unsigned pieces)
{
    ScoreData score;
    try {
        readScoreFile(path, ScoreStatements::NotesAndFunctions, score, {.most = pieces});
    } catch (const framework::FileException& failure) {
        return failure.message();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    return std::to_string(score.notes.size()) + " notes, " +
           std::to_string(score.functions.size()) + " bytes of functions";
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fputs("usage: score-text-read PATH PIECES [ROOM_MIB]\n", stderr);
        return 2;
    }
    if (argc == 4 && !limitAddressSpace(number(argv[3]))) {
        std::fputs("score-text-read: the address space cannot be limited\n", stderr);
        return 1;
    }
    const std::string result = readScoreText(argv[1], static_cast<unsigned>(number(argv[2])));
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("%s\n%ld\n", result.c_str(), usage.ru_maxrss);
    return 0;
}
