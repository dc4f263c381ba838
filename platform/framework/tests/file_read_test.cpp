#include "framework/file_exception.h"
#include "framework/file_read.h"
#include "temporary_directory.h"

#include <cerrno>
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

TEST(FileRead, ARegularFileIsReadWholeByItsSize)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("song.osc");
    // Far past the limit, which holds for streams only.
    std::string bytes(3 * Limit, 'x');
    bytes[7] = '\0';
    std::ofstream(path, std::ios::binary) << bytes;

    const FileContent content = readWholeFile(path, Limit);
    EXPECT_EQ(content.text(), bytes);
    EXPECT_EQ(content.bytes().size(), bytes.size());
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

    FileLines file(path, Limit);
    EXPECT_EQ(file.size(), std::filesystem::file_size(path));
    std::vector<std::string> read;
    std::string_view line;
    while (file.nextLine(line))
        read.emplace_back(line);
    EXPECT_EQ(read, lines);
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
    };
    const Case cases[] = {
        {directory.file("folder.osc"), FileCause::AccessDenied, EISDIR},
        {directory.file("missing.osc"), FileCause::FileNotFound, ENOENT},
        {directory.file("missing/song.osc"), FileCause::FileNotFound, ENOENT},
    };
    for (const Case& c : cases) {
        try {
            readWholeFile(c.path, Limit);
            ADD_FAILURE() << c.path << " was read";
        } catch (const FileException& failure) {
            EXPECT_EQ(failure.cause(), c.cause) << c.path;
            EXPECT_EQ(failure.osError(), c.error) << c.path;
            EXPECT_EQ(failure.fileName(), c.path);
        }
    }
}

} // namespace
} // namespace morvane::framework
