/*
 * Tests CScore::outputSoundfileMix from end to end: the score and orchestra texts it writes, the
 * arguments Csound receives, the results of failed starts, and, when csound is installed, a real
 * WAV render. Each test runs with a fresh temporary directory as the current directory. Some tests
 * record UI calls through RecordingUiServices. Others point MORVANE_CSOUND at a shell script that
 * logs its arguments, or at a path that cannot start. The tests count a result above 31 as a
 * started program and one below 32 as a failure.
 */
#include "framework/process_start.h"
#include "framework/program_names.h"
#include "framework/tests/scoped_environment.h"
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "score.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace morvane;
using namespace morvane::palvero;
using framework::RecordingUiServices;
using framework::UiCallKind;
using framework::test_support::ScopedEnvironment;
using framework::test_support::TemporaryDirectory;
namespace fs = std::filesystem;

namespace {

// With a 50 ms interval, this allows about 600 checks before a wait gives up.
constexpr auto PollLimit = std::chrono::seconds(30);
constexpr auto PollInterval = std::chrono::milliseconds(50);

std::string readBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a test in a directory of its own, since the score's files are named
// relative to the current directory.
class ScopedCurrentDirectory
{
public:
    // The previous directory is saved before the change, so the destructor can always return to
    // it.
    explicit ScopedCurrentDirectory(const fs::path& directory) : m_previous(fs::current_path())
    {
        fs::current_path(directory);
    }
    ~ScopedCurrentDirectory() { fs::current_path(m_previous); }

    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    fs::path m_previous;
};

// Polls until the condition holds or the limit has passed; true when it held.
template <class Condition> bool waitFor(Condition condition)
{
    // steady_clock is unaffected by changes to the wall clock.
    const auto deadline = std::chrono::steady_clock::now() + PollLimit;
    // A condition that already holds returns true without sleeping. Once the deadline has passed,
    // the result is false without a further check.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        result.push_back(text.substr(start, end - start));
        // A final newline adds no empty element: "a\nb\n" gives {"a", "b"}, while "a\n\nb" gives
        // {"a", "", "b"}.
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return result;
}

// Whether a process runs with this argument on its command line.
bool processRunningWith(const std::string& argument)
{
    std::error_code error;
    // This overload of the iterator reports an error instead of throwing, so without /proc the
    // loop never runs and the answer is false.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Only entries named entirely by digits are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string commandLine = readBytes((entry.path() / "cmdline").string());
        std::size_t start = 0;
        while (start < commandLine.size()) {
            const std::size_t end = commandLine.find('\0', start);
            // cmdline separates arguments with NUL bytes, so each piece is compared whole. For
            // example, "csound\0-o\0x.wav\0" matches "-o" but not "x".
            if (commandLine.compare(start, end - start, argument) == 0)
                return true;
            start = end == std::string::npos ? commandLine.size() : end + 1;
        }
    }
    return false;
}

bool csoundInstalled()
{
    return framework::locateProgram("csound").failure == 0;
}

// Builds the value from its highest byte down. The bytes 0x44 0xAC with width 2 give 0xAC44, which
// is 44100. at() throws when the bytes end early.
std::uint32_t littleEndian(const std::string& bytes, std::size_t offset, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes.at(offset + i));
    return value;
}

struct WaveFormat
{
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t dataBytes = 0;
    std::size_t dataOffset = 0;
};

std::optional<WaveFormat> readWaveFormat(const std::string& bytes)
{
    // A WAV file starts with a 12-byte header: "RIFF", a size, then "WAVE".
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    WaveFormat format;
    std::size_t chunk = 12;
    while (chunk + 8 <= bytes.size()) {
        const std::string id = bytes.substr(chunk, 4);
        const std::uint32_t size = littleEndian(bytes, chunk + 4, 4);
        // The fields lie past the 8-byte chunk header: channels at +10, rate at +12 and bits per
        // sample at +22, so 24 bytes must be present.
        if (id == "fmt " && chunk + 24 <= bytes.size()) {
            format.channels = littleEndian(bytes, chunk + 10, 2);
            format.sampleRate = littleEndian(bytes, chunk + 12, 4);
            format.bitsPerSample = littleEndian(bytes, chunk + 22, 2);
        } else if (id == "data") {
            format.dataBytes = size;
            format.dataOffset = chunk + 8;
            // Stops at the first data chunk. A data chunk that comes before fmt leaves the format
            // fields at zero.
            return format;
        }
        // Chunks are padded to an even length: a size of 3 puts the next chunk 12 bytes further
        // on.
        chunk += 8 + size + size % 2;
    }
    return std::nullopt;
}

// Logs its arguments one per line, then renames the log into place so that
// a reader never sees half of it.
constexpr std::string_view FakeCsound = "#!/bin/sh\n"
                                        "for argument in \"$@\"; do\n"
                                        "    printf '%s\\n' \"$argument\"\n"
                                        "done > \"$0.log.tmp\"\n"
                                        "mv \"$0.log.tmp\" \"$0.log\"\n";

class CsoundRender : public ::testing::Test
{
protected:
    std::string file(std::string_view name) const { return m_directory.file(name); }

    std::string installFakeCsound()
    {
        // The blank in the script's own name checks that the program path itself is passed whole.
        const std::string program = file("fake csound");
        writeBytes(program, FakeCsound);
        ::chmod(program.c_str(), 0755);
        return program;
    }

    // A score whose files have a blank or a leading dash in their names.
    void nameFilesAwkwardly()
    {
        // A leading dash could be read as an option, which is why m_awkwardArguments expects
        // "./-my piece.orc" and "./-my piece.sco".
        m_score->setFilename("-my piece.osc");
        m_score->setOutputSoundFilename("out file.wav");
        m_score->setInputMidiFilename("-in.mid");
        m_score->setInputSoundFilename("/sound dir/in.wav");
        // Expected to split at whitespace, with the double quotes grouping: "-d", "-m0",
        // "--env:SSDIR=a b".
        m_score->data().otherOptions = "-d  -m0\t\"--env:SSDIR=a b\"";
    }

    // The expected arguments after the program name. "-in.mid" gains "./", while "/sound
    // dir/in.wav" and "out file.wav" stay as they are, since neither starts with a dash.
    const std::vector<std::string> m_awkwardArguments{"-r",
                                                      "44100",
                                                      "-k",
                                                      "4410",
                                                      "-WsgRHN",
                                                      "-F",
                                                      "./-in.mid",
                                                      "-i",
                                                      "/sound dir/in.wav",
                                                      "-o",
                                                      "out file.wav",
                                                      "-d",
                                                      "-m0",
                                                      "--env:SSDIR=a b",
                                                      "./-my piece.orc",
                                                      "./-my piece.sco"};

    TemporaryDirectory m_directory;
    // This member is declared after m_directory, so the directory exists before it becomes
    // current, and the old directory is restored before the temporary one goes away.
    ScopedCurrentDirectory m_inDirectory{m_directory.path()};
    automation::Ref<CScore> m_score = automation::Ref<CScore>::share(new CScore);
};

} // namespace

TEST_F(CsoundRender, WritesBothTextsThenStartsCsoundWithWholeFileNames)
{
    RecordingUiServices ui;
    // The recorder stays installed until the end of the test.
    framework::ScopedUiServices installed(ui);
    nameFilesAwkwardly();
    m_score->instrumentAdd("sine", "out 0", 0);
    m_score->setArrangement(0, "sine");
    m_score->noteAdd(1, 0, 1, 8, 70, 0);
    // The queued result is used once; the second mix at the end gets the default result.
    ui.queueStartCsoundResult(framework::StartFileNotFound);

    EXPECT_EQ(m_score->outputSoundfileMix(), framework::StartFileNotFound);
    const auto starts = ui.callsOf(UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u);
    std::vector<std::string> expected{"Csound"};
    expected.insert(expected.end(), m_awkwardArguments.begin(), m_awkwardArguments.end());
    // argv[0] is "Csound", followed by the arguments derived from the score.
    EXPECT_EQ(starts[0].argv, expected);
    EXPECT_EQ(starts[0].file, "out file.wav");
    EXPECT_FALSE(starts[0].fixedLoudness) << "the user sets the score's loudness";
    // Both texts use CRLF line ends.
    EXPECT_EQ(readBytes("-my piece.sco"), "\r\ni  1 0 1 8 70 0\r\n");
    EXPECT_TRUE(readBytes("-my piece.orc").ends_with("instr 1\r\n; sine\r\nout 0\r\nendin\r\n"));
    const auto messages = ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    // A failed start shows one message, with the application's caption.
    EXPECT_TRUE(messages[0].text.starts_with("Csound could not be started")) << messages[0].text;
    EXPECT_EQ(messages[0].caption, "PALVERO");

    EXPECT_EQ(m_score->outputSoundfileMix(), RecordingUiServices::kDefaultStartResult);
}

TEST_F(CsoundRender, AScoreWithoutNotesIsNotRendered)
{
    RecordingUiServices ui;
    framework::ScopedUiServices installed(ui);
    m_score->setFunctions("f1 0 4096 10 1");
    m_score->data().specialNotes = "; no notes yet\r\ne\r\n";

    // Without notes nothing starts, and the single message names the score file.
    EXPECT_LT(m_score->outputSoundfileMix(), 32);
    EXPECT_TRUE(ui.callsOf(UiCallKind::StartCsound).empty());
    const auto messages = ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find(m_score->scoreFilename()), std::string::npos);
    EXPECT_EQ(messages[0].caption, "PALVERO");
    EXPECT_TRUE(fs::exists(m_score->orchestraFilename())) << "both texts are written all the same";
}

TEST_F(CsoundRender, TheStartedProgramReceivesEachArgumentWhole)
{
    const std::string program = installFakeCsound();
    // For this scope, the mix starts the script instead of csound.
    ScopedEnvironment csound("MORVANE_CSOUND", program);
    nameFilesAwkwardly();
    m_score->noteAdd(1, 0, 1, 8, 70, 0);

    EXPECT_GT(m_score->outputSoundfileMix(), 31);
    const std::string log = program + ".log";
    // The mix returns without waiting for the program, so the test polls for the log.
    ASSERT_TRUE(waitFor([&] { return fs::exists(log); })) << "the fake Csound left no log";
    // Each argument is on its own line, so an argument that was split or merged would change the
    // list.
    EXPECT_EQ(lines(readBytes(log)), m_awkwardArguments);
}

TEST_F(CsoundRender, FailedStartsReturnTheSystemsValues)
{
    // The file has a #! line but no execute bit.
    const std::string notExecutable = file("not executable");
    writeBytes(notExecutable, "#!/bin/sh\n");
    ::chmod(notExecutable.c_str(), 0644);
    struct Case
    {
        std::string program;
        std::int32_t result;
    };
    m_score->noteAdd(1, 0, 1, 8, 70, 0);
    // A missing file, a missing directory and a file that cannot be executed map to three distinct
    // results.
    for (const Case& c : {Case{file("missing"), framework::StartFileNotFound},
                          Case{file("no dir/csound"), framework::StartPathNotFound},
                          Case{notExecutable, framework::StartBadFormat}}) {
        // The environment is set per case and restored at the end of each iteration.
        ScopedEnvironment csound("MORVANE_CSOUND", c.program);
        EXPECT_EQ(m_score->outputSoundfileMix(), c.result) << c.program;
    }
}

TEST_F(CsoundRender, CsoundRendersATinyScore)
{
    if (!csoundInstalled())
        GTEST_SKIP() << "csound is not installed";
    // With nullopt the variable is removed, so the real csound is found.
    ScopedEnvironment realCsound("MORVANE_CSOUND", std::nullopt);
    m_score->setFilename(file("tiny render.osc"));
    const std::string wave = file("tiny render.wav");
    m_score->setOutputSoundFilename(wave);
    ScoreData& data = m_score->data();
    data.sr = 8000;
    data.ksmps = 10;
    data.nchnls = 1;
    data.otherOptions = "-d --logfile=null";
    m_score->setFunctions("f1 0 4096 10 1");
    m_score->instrumentAdd("sine", "a1 oscili ampdb(p5), cpsoct(p4), 1\r\nout a1", 0);
    m_score->setArrangement(0, "sine");
    m_score->noteAdd(1, 0, 0.5, 8, 70, 0);

    ASSERT_GT(m_score->outputSoundfileMix(), 31);
    const std::string orchestra = m_score->orchestraFilename();
    // The WAV can appear before Csound finishes writing it, so the test also waits until no
    // process has the orchestra on its command line.
    ASSERT_TRUE(waitFor([&] { return fs::exists(wave) && !processRunningWith(orchestra); }))
        << "Csound did not finish";

    const std::string bytes = readBytes(wave);
    const std::optional<WaveFormat> format = readWaveFormat(bytes);
    ASSERT_TRUE(format) << "not a WAV file";
    EXPECT_EQ(format->channels, 1u);
    EXPECT_EQ(format->sampleRate, 8000u);
    EXPECT_EQ(format->bitsPerSample, 16u);
    // 8000 samples a second for 0.5 s, mono, at 2 bytes each, gives 8000 bytes. The tolerance is
    // 80.
    constexpr std::uint32_t ExpectedBytes = 8000 / 2 * 1 * 2; // sr x seconds x channels x 2
    EXPECT_NEAR(format->dataBytes, ExpectedBytes, ExpectedBytes / 100);
    EXPECT_LE(format->dataOffset + format->dataBytes, bytes.size());
    const std::string samples = bytes.substr(format->dataOffset);
    // Any nonzero byte after the data offset shows that the render is not silent.
    EXPECT_NE(samples.find_first_not_of('\0'), std::string::npos) << "the render is silent";
}
