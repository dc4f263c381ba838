// What reading a score text on many threads asks of the machine beside one
// thread: each text is read by score-text-read, a process of its own, once
// on one thread and once on many (as many whatever the machine's cores).
#include "automation/tests/child_process.h"
#include "framework/tests/temporary_directory.h"
#include "model/score_text_pieces.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

using morvane::automation::test_support::runProgram;
using morvane::framework::test_support::TemporaryDirectory;

constexpr unsigned ManyThreads = 16;

struct ReadInProcess
{
    // The notes and function bytes read, or the failure.
    std::string result;
    long peakKiB = 0;
};

// The text read on `threads` threads, under an address space of `roomMiB`
// more than the process holds at its start when that is given.
ReadInProcess readInProcess(const std::string& path, unsigned threads, long roomMiB = -1)
{
    std::vector<std::string> arguments{SCORE_TEXT_READ, path, std::to_string(threads)};
    if (roomMiB >= 0)
        arguments.push_back(std::to_string(roomMiB));
    const auto run = runProgram(arguments, std::filesystem::path(path).parent_path().string());
    ReadInProcess read;
    std::istringstream output(run.output);
    std::getline(output, read.result);
    output >> read.peakKiB;
    if (run.exitStatus != 0)
        read.result = "exit status " + std::to_string(run.exitStatus);
    return read;
}

// A note line as the score server writes them, six p-fields or more.
void writeNote(std::ofstream& text, int i, int pFields)
{
    text << "i  " << 1 + i % 4 << ' ' << i / 8 << '.' << i % 8 * 125 << " 0.25 " << 6 + i % 4
         << ".25 " << 60 + i % 30 << " 0";
    for (int field = 6; field < pFields; ++field)
        text << ' ' << field;
    text << "\r\n";
}

std::string notesText(const TemporaryDirectory& directory, const char* name, int notes, int pFields)
{
    const std::string path = directory.file(name);
    std::ofstream text(path, std::ios::binary);
    text << "f1 0 4096 10 1\r\n";
    for (int i = 0; i < notes; ++i)
        writeNote(text, i, pFields);
    return path;
}

// Under an address-space limit (ulimit -v) in which one thread reads the
// text, many threads read it too, with the same notes: their stacks are
// small and given back, and they take nothing from the C library's
// allocator, which would reserve 64 MiB for each of them and keep it. The
// limits run from a few MiB more than one thread needs to several hundred
// MiB; the notes of twelve p-fields, which need memory of their own, take
// some 170 MiB.
TEST(ScoreTextMemory, WhereOneThreadFitsInTheAddressSpaceManyThreadsDoToo)
{
#ifdef MORVANE_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space for its shadow";
#endif
    const TemporaryDirectory directory;
    const struct
    {
        std::string path;
        std::vector<long> roomsMiB;
    } texts[] = {
        {notesText(directory, "million.sco", 1'000'000, 6), {64, 128, 256, 400}},
        {notesText(directory, "twelve_fields.sco", 1'000'000, 12), {192, 320}},
    };
    const std::string notes = "1000000 notes, 16 bytes of functions";
    for (const auto& [path, roomsMiB] : texts) {
        SCOPED_TRACE(path);
        int fitting = 0;
        for (const long roomMiB : roomsMiB) {
            if (readInProcess(path, 1, roomMiB).result != notes)
                continue;
            ++fitting;
            EXPECT_EQ(readInProcess(path, ManyThreads, roomMiB).result, notes)
                << "in " << roomMiB << " MiB";
        }
        EXPECT_GE(fitting, 1);
    }
}

// Three function statements of 10 MB and a note line of 4 MB among notes,
// and sparse files of zero bytes without a line end and with one every
// 8 MiB: on many threads, the peak memory stays within what one thread
// takes and the pieces' buffers, with room for what a measure of it varies
// by; a thread that meets a long line does not copy it.
TEST(ScoreTextMemory, LongLinesOnManyThreadsTakeNoMoreMemoryThanOnOne)
{
    const TemporaryDirectory directory;
    const std::string longLines = directory.file("long_lines.sco");
    {
        std::ofstream text(longLines, std::ios::binary);
        std::string table = "f2 0 1048576 -2";
        while (table.size() < 10'000'000)
            table += " 0.5";
        std::string longNote = "i 1";
        while (longNote.size() < 4'000'000)
            longNote += " 7";
        for (int i = 0; i < 60'000; ++i) {
            if (i % 20'000 == 10'000)
                text << table << "\r\n";
            if (i == 45'000)
                text << longNote << "\r\n";
            writeNote(text, i, 6);
        }
    }
    const std::string zeros = directory.file("zeros.sco");
    std::ofstream(zeros, std::ios::binary).close();
    std::filesystem::resize_file(zeros, std::uintmax_t{256} << 20);
    const std::string lineEnds = directory.file("line_ends.sco");
    {
        std::ofstream text(lineEnds, std::ios::binary);
        for (std::uintmax_t end = 8 << 20; end <= std::uintmax_t{256} << 20; end += 8 << 20)
            text.seekp(static_cast<std::streamoff>(end - 1)).put('\n');
    }

    constexpr long AllowanceKiB = (morvane::palvero::AllPieceBuffers >> 10) + 4096;
    for (const std::string& path : {longLines, zeros, lineEnds}) {
        SCOPED_TRACE(path);
        const ReadInProcess one = readInProcess(path, 1);
        const ReadInProcess many = readInProcess(path, ManyThreads);
        EXPECT_EQ(many.result, one.result);
        EXPECT_GT(one.peakKiB, 0);
        EXPECT_LE(many.peakKiB, one.peakKiB + AllowanceKiB);
    }
}

} // namespace
