/*
 * Checks the path-name helpers against tables of inputs and the exact strings they must return,
 * streaming each input into the failure message so a failing row names itself. The absolute-path
 * test moves the process's current directory, which all threads share, into a temporary directory
 * and back.
 */
#include "framework/path_names.h"
#include "temporary_directory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace morvane::framework {
namespace {

struct NameCase
{
    std::string input;
    std::string expected;
};

// Dots in directory names never count, and everything from the first dot of the last component
// goes, so "a/b.c.d" keeps only "a/b". An empty last component, as after a trailing slash, gets
// just ".mid".
TEST(ReplaceExtensionAfterFirstDot, CutsTheLastComponentAtItsFirstDot)
{
    const std::vector<NameCase> cases = {
        {"dir.v2/song.osc", "dir.v2/song.mid"},
        {"Score03.osc", "Score03.mid"},
        {"song", "song.mid"},
        {"a/b.c.d", "a/b.mid"},
        {"dir.v2/song", "dir.v2/song.mid"},
        {"/abs/path/take.2.final.osc", "/abs/path/take.mid"},
        {"song.", "song.mid"},
        {".hidden", ".mid"},
        {"dir/", "dir/.mid"},
        {"", ".mid"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(replaceExtensionAfterFirstDot(c.input, "mid"), c.expected) << c.input;
    }
    EXPECT_EQ(replaceExtensionAfterFirstDot("a/b.c.d", "sco"), "a/b.sco");
}

// Only the last dot of the last component counts, so the ".2" of "Song v1.2" is taken for an
// extension.
TEST(ReplaceLastExtension, ReplacesTheLastComponentsOwnExtension)
{
    const std::vector<NameCase> cases = {
        {"song.backup.osc", "song.backup.wav"},
        {"dir.v2/song.osc", "dir.v2/song.wav"},
        {"dir.v2/song", "dir.v2/song.wav"},
        {"Song v1.2", "Song v1.wav"},
        {"song.", "song.wav"},
        {".hidden", ".wav"},
        {"dir/", "dir/.wav"},
        {"", ".wav"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(replaceLastExtension(c.input, "wav"), c.expected) << c.input;
    }
}

// The dot stays in the result, and a byte above the ASCII range is kept as it is.
TEST(UpperExtension, TakesTheLastDotOfTheLastComponent)
{
    const std::vector<NameCase> cases = {
        {"song.osc", ".OSC"},      {"dir.v2/Song.Tar.gz", ".GZ"},
        {"dir.v2/song", ""},       {"song.", "."},
        {".bashrc", ".BASHRC"},    {"", ""},
        {"a/b.m\xE4x", ".M\xE4X"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(upperExtension(c.input), c.expected) << c.input;
    }
}

TEST(DirectoryOf, DropsTheLastComponent)
{
    const std::vector<NameCase> cases = {
        {"song.osc", "."},
        {"/song.osc", "/"},
        {"/a/b/song.osc", "/a/b"},
        {"a/", "a"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(directoryOf(c.input), c.expected) << c.input;
    }
}

// Only a bare name that starts with a dash gains "./"; a name with a directory part comes back
// unchanged.
TEST(FileArgument, KeepsANameThatBeginsWithADashFromPassingForAnOption)
{
    const std::vector<NameCase> cases = {
        {"song.wav", "song.wav"},
        {"-song.wav", "./-song.wav"},
        {"dir/-song.wav", "dir/-song.wav"},
        {"/tmp/-song.wav", "/tmp/-song.wav"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(fileArgument(c.input), c.expected) << c.input;
    }
}

TEST(AbsolutePath, PutsTheCurrentDirectoryBeforeARelativePathWithoutResolvingLinks)
{
    const test_support::TemporaryDirectory directory;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(directory.path());
    // Read back from the system, since it may spell the directory differently from
    // directory.path().
    const std::string here = std::filesystem::current_path().string();
    // Repeated slashes and "." go but ".." stays; an absolute input is only tidied.
    const std::vector<NameCase> cases = {
        {"song.osc", here + "/song.osc"},
        {"./My Music//My Song.osc", here + "/My Music/My Song.osc"},
        // A link before ".." decides where it leads: it stays.
        {"link/../song.osc", here + "/link/../song.osc"},
        {"a\tb\nc.osc", here + "/a\tb\nc.osc"},
        {"dir/", here + "/dir/"},
        {".", here},
        {"/music//./song.osc", "/music/song.osc"},
        {"/", "/"},
        {"", ""},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(absolutePath(c.input), c.expected) << c.input;
    }

    // A current directory that was removed cannot be told.
    std::filesystem::create_directory("gone");
    // Removing the directory the process stands in leaves no current path to prefix, so the name
    // comes back unchanged.
    std::filesystem::current_path("gone");
    std::filesystem::remove(directory.path() / "gone");
    EXPECT_EQ(absolutePath("song.osc"), "song.osc");
    std::filesystem::current_path(previous);
}

TEST(ToUpperAscii, ChangesOnlyAsciiLetters)
{
    EXPECT_EQ(toUpperAscii("csound.exe 1-z{}\xE9\xFF"), "CSOUND.EXE 1-Z{}\xE9\xFF");
}

} // namespace
} // namespace morvane::framework
