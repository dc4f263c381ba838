#include "framework/cancellation.h"
#include "framework/file_exception.h"
#include "framework/file_read.h"
#include "temporary_directory.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace morvane::framework {
namespace {

using test_support::TemporaryDirectory;

constexpr std::uint64_t Limit = 256 * 1024;

// A pipe that a thread fills with `size` bytes, read through its name in /proc.
class FilledPipe
{
public:
    explicit FilledPipe(std::size_t size)
    {
        EXPECT_EQ(::pipe(m_ends), 0);
        m_writer = std::thread([this, size] {
            // A reader that stops early must not end the test with SIGPIPE.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const std::string bytes(size, 'p');
            static_cast<void>(::write(m_ends[1], bytes.data(), bytes.size()));
            ::close(m_ends[1]);
        });
    }
    ~FilledPipe()
    {
        ::close(m_ends[0]);
        m_writer.join();
    }

    FilledPipe(const FilledPipe&) = delete;
    FilledPipe& operator=(const FilledPipe&) = delete;

    std::string path() const { return "/proc/self/fd/" + std::to_string(m_ends[0]); }

private:
    int m_ends[2] = {-1, -1};
    std::thread m_writer;
};

// A regular file is read whole up to the limit; past it, it is refused by its
// size before anything is read, however large it is.
TEST(FileRead, ARegularFileIsReadWholeUpToTheLimitAndRefusedPastIt)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.mid");
    std::string bytes(Limit, 'x');
    bytes[7] = '\0';
    std::ofstream(path, std::ios::binary) << bytes;
    const FileContent content = readWholeFile(path, Limit);
    EXPECT_EQ(content.text(), bytes);
    EXPECT_EQ(content.bytes().size(), bytes.size());

    for (const std::uint64_t size : {Limit + 1, std::uint64_t{3} << 30}) {
        SCOPED_TRACE(size);
        std::filesystem::resize_file(path, size);
        try {
            readWholeFile(path, Limit);
            ADD_FAILURE() << "read";
        } catch (const FileException& failure) {
            EXPECT_EQ(failure.cause(), FileCause::Generic);
            EXPECT_EQ(failure.osError(), EFBIG);
            EXPECT_EQ(failure.message(), path +
                                             " was not read: it is larger than 262144 bytes, the "
                                             "most that a file of its kind holds.");
        }
    }
}

// A format's head is looked at before the rest of the file is read.
TEST(FileRead, AFileThatDoesNotBeginWithItsFormatsHeadIsNotRead)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.mid");
    std::ofstream(path, std::ios::binary) << "MThd and the rest";
    const std::optional<FileContent> content = readWholeFileBeginningWith(path, Limit, "MThd");
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text(), "MThd and the rest");

    EXPECT_FALSE(readWholeFileBeginningWith(path, Limit, "MTrk"));
    EXPECT_FALSE(readWholeFileBeginningWith(path, Limit, "MThd and the rest, longer"));
    EXPECT_FALSE(readWholeFileBeginningWith("/dev/zero", Limit, "MThd"));
    std::filesystem::resize_file(path, 0);
    EXPECT_FALSE(readWholeFileBeginningWith(path, Limit, "MThd"));
}

TEST(FileRead, OtherFilesAreReadUpToTheLimit)
{
    TemporaryDirectory directory;
    const std::string fifo = directory.file("silent.sco");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        // A pipe filled with that many bytes, else the path.
        std::optional<std::size_t> pipeSize;
        std::string path;
        // The size read, or nothing when the file is refused as too long.
        std::optional<std::size_t> size;
    };
    const Case cases[] = {
        {"pipe up to the limit", Limit, "", Limit},
        {"pipe past the limit", Limit + 1, "", std::nullopt},
        {"named pipe that no program writes, which is not waited for", std::nullopt, fifo, 0},
        {"endless device", std::nullopt, "/dev/zero", std::nullopt},
        {"empty device", std::nullopt, "/dev/null", 0},
    };
    // The size read whole and the size read a piece at a time.
    const std::function<std::size_t(const std::string&)> readers[] = {
        [](const std::string& path) { return readWholeFile(path, Limit).size(); },
        [](const std::string& path) {
            FileStream stream(path, Limit);
            std::size_t size = 0;
            for (std::string_view piece = stream.nextPiece(); !piece.empty();
                 piece = stream.nextPiece())
                size += piece.size();
            return size;
        },
    };
    for (const Case& c : cases) {
        for (const auto& read : readers) {
            SCOPED_TRACE(c.name);
            std::optional<FilledPipe> pipe;
            if (c.pipeSize)
                pipe.emplace(*c.pipeSize);
            const std::string path = pipe ? pipe->path() : c.path;
            try {
                const std::size_t size = read(path);
                ASSERT_TRUE(c.size) << "read " << size << " bytes";
                EXPECT_EQ(size, *c.size);
            } catch (const FileException& failure) {
                EXPECT_FALSE(c.size) << failure.message();
                EXPECT_EQ(failure.cause(), FileCause::Generic);
                EXPECT_EQ(failure.osError(), EFBIG);
                EXPECT_EQ(failure.message(),
                          path + " was not read: it is not a regular file, and it goes on past "
                                 "262144 bytes.");
            }
        }
    }
}

// Lines come whole whatever the pieces they were read in: a line longer than
// a piece, a CR LF split between two pieces, a last line without a line end.
TEST(FileRead, LinesComeWholeAcrossThePiecesOfTheFile)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("long.sco");
    const std::string longLine(FileStream::kPieceSize + 10, 'i');
    const std::string beforeSplit(
        FileStream::kPieceSize - longLine.size() % FileStream::kPieceSize - 4, 'f');
    const std::vector<std::string> lines{"", longLine, beforeSplit, "e", "no end\r"};
    std::ofstream(path, std::ios::binary)
        << "\r\n" + longLine + "\n" + beforeSplit + "\r\ne\nno end\r";
    // The CR LF after beforeSplit stands across the end of the second piece.
    ASSERT_EQ((2 + longLine.size() + 1 + beforeSplit.size()) % FileStream::kPieceSize,
              FileStream::kPieceSize - 1);

    FileLines file(path, Limit, longLine.size());
    EXPECT_EQ(file.size(), std::filesystem::file_size(path));
    std::vector<std::string> read;
    std::string_view line;
    while (file.nextLine(line))
        read.emplace_back(line);
    EXPECT_EQ(read, lines);

    file.restart();
    ASSERT_TRUE(file.nextLine(line));
    ASSERT_TRUE(file.nextLine(line));
    EXPECT_EQ(line, longLine);
}

// A line longer than the limit is refused as soon as it is known to be, also
// one that runs on through a file of zero bytes without a line end.
TEST(FileRead, ALineLongerThanTheLimitIsRefused)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("long.sco");
    constexpr std::size_t LineLimit = FileStream::kPieceSize + 10;
    const std::string atLimit(LineLimit, 'i');
    const struct
    {
        const char* name;
        std::string text;
        std::uint64_t sparseSize;
        // The lines read before the refusal.
        std::size_t linesRead;
    } cases[] = {
        {"one past the limit, then its line feed", "i\n" + atLimit + "i\nf\n", 0, 1},
        {"one past the limit at the end", "i\r\n" + atLimit + "i", 0, 1},
        {"three gigabytes of zero bytes", "", std::uint64_t{3} << 30, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        if (c.sparseSize != 0)
            std::filesystem::resize_file(path, c.sparseSize);
        FileLines file(path, Limit, LineLimit);
        std::size_t linesRead = 0;
        std::string_view line;
        try {
            while (file.nextLine(line))
                ++linesRead;
            ADD_FAILURE() << "every line was read";
        } catch (const FileException& failure) {
            EXPECT_EQ(failure.cause(), FileCause::Generic);
            EXPECT_EQ(failure.message(),
                      path + " was not read: a line of it is longer than 1048586 bytes.");
        }
        EXPECT_EQ(linesRead, c.linesRead);
    }

    // A line at the limit comes whole, with or without its carriage return.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << atLimit + "\r\n" + atLimit;
    FileLines file(path, Limit, LineLimit);
    std::string_view line;
    ASSERT_TRUE(file.nextLine(line));
    EXPECT_EQ(line.size(), LineLimit);
    ASSERT_TRUE(file.nextLine(line));
    EXPECT_EQ(line.size(), LineLimit);
    EXPECT_FALSE(file.nextLine(line));
}

// Once cancellation is requested, reading leaves at the next piece, also
// while it waits for a pipe that brings nothing.
TEST(FileRead, ReadingLeavesOnceCancellationIsRequested)
{
    TemporaryDirectory directory;
    const std::string regular = directory.file("song.sco");
    std::ofstream(regular, std::ios::binary) << std::string(3 * FileStream::kPieceSize, 'i');
    const std::string fifo = directory.file("silent.sco");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing and never written, so that a reader waits.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);

    const std::function<void(const std::string&)> readers[] = {
        [](const std::string& path) { readWholeFile(path, 4 * FileStream::kPieceSize); },
        [](const std::string& path) {
            FileStream stream(path, Limit);
            while (!stream.nextPiece().empty()) {
            }
        },
    };
    for (const auto& read : readers) {
        {
            SCOPED_TRACE("regular file");
            requestCancellation();
            EXPECT_THROW(read(regular), WorkCancelled);
            clearCancellation();
        }
        {
            SCOPED_TRACE("pipe that brings nothing");
            std::thread canceller([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                requestCancellation();
            });
            EXPECT_THROW(read(fifo), WorkCancelled);
            canceller.join();
            clearCancellation();
        }
    }
    ::close(writer);
}

// Parts of a regular file read it from their own offset through buffers of
// their own, at the same time as the whole stream, which they leave where it
// was; their lines tell how far they have come.
TEST(FileRead, PartsOfARegularFileReadFromTheirOwnOffset)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("parts.sco");
    const std::string text = "i 1\r\nf 2\n\nlast";
    std::ofstream(path, std::ios::binary) << text;
    FileStream whole(path, Limit);
    ASSERT_EQ(whole.nextPiece(), text);

    for (std::size_t offset = 0; offset <= text.size() + 1; ++offset) {
        SCOPED_TRACE(offset);
        std::string read;
        FileStream part = whole.partFrom(offset, 3);
        for (std::string_view piece = part.nextPiece(); !piece.empty(); piece = part.nextPiece()) {
            EXPECT_LE(piece.size(), 3u);
            read += piece;
        }
        EXPECT_EQ(read, text.substr(std::min(offset, text.size())));
        EXPECT_EQ(part.handedOut(), read.size());
    }

    FileLines lines(whole.partFrom(2, 2), Limit);
    std::string_view line;
    const struct
    {
        std::string_view line;
        std::uint64_t consumed;
    } expected[] = {{"1", 3}, {"f 2", 7}, {"", 8}, {"last", 12}};
    EXPECT_EQ(lines.consumed(), 0u);
    for (const auto& e : expected) {
        ASSERT_TRUE(lines.nextLine(line));
        EXPECT_EQ(line, e.line);
        EXPECT_EQ(lines.consumed(), e.consumed);
    }
    EXPECT_FALSE(lines.nextLine(line));
    EXPECT_TRUE(whole.nextPiece().empty());
    whole.restart();
    EXPECT_EQ(whole.nextPiece(), text);
}

TEST(FileRead, AFileOfProcThatTellsNoSizeIsReadWhole)
{
    const FileContent status = readWholeFile("/proc/self/status", Limit);
    EXPECT_NE(status.text().find("\nUmask:"), std::string_view::npos);
}

TEST(FileRead, FailuresNameThePath)
{
    TemporaryDirectory directory;
    std::filesystem::create_directory(directory.file("folder.osc"));
    struct Case
    {
        std::string path;
        FileCause cause;
        int error;
        // The name the message gives, when not the path's: a missing folder.
        std::string named = {};
    };
    const Case cases[] = {
        {directory.file("folder.osc"), FileCause::AccessDenied, EISDIR},
        {directory.file("missing.osc"), FileCause::FileNotFound, ENOENT},
        {directory.file("missing/song.osc"), FileCause::FileNotFound, ENOENT,
         directory.file("missing")},
    };
    for (const Case& c : cases) {
        try {
            readWholeFile(c.path, Limit);
            ADD_FAILURE() << c.path << " was read";
        } catch (const FileException& failure) {
            EXPECT_EQ(failure.cause(), c.cause) << c.path;
            EXPECT_EQ(failure.osError(), c.error) << c.path;
            EXPECT_EQ(failure.fileName(), c.path);
            EXPECT_EQ(failure.message(),
                      fileCauseMessage(c.cause, c.named.empty() ? c.path : c.named));
        }
    }
}

} // namespace
} // namespace morvane::framework
