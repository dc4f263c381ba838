// Tells whether a program saves a file through the framework's FileSave, by
// what only FileSave does together: a save that fails on a full disk leaves
// the old file whole and nothing else behind, and a save to a symbolic link
// writes the file that the link names, keeping the link and the file's mode.
#pragma once

#include "framework/tests/file_size_limit.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>

namespace morvane::framework::test_support {

inline std::string wholeFileText(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

inline std::set<std::string> directoryEntries(const std::filesystem::path& directory)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.insert(entry.path().filename().string());
    return names;
}

// `path` names a file that does not exist yet, in a directory of the test's
// own; `save` writes it, reporting a failure however the program does.
inline void expectSavedThroughFileSave(const std::filesystem::path& path,
                                       const std::function<void()>& save)
{
    namespace fs = std::filesystem;
    const fs::path linked = path.parent_path() / "linked" / path.filename();
    fs::create_directories(linked.parent_path());
    const std::string old = "old content\n";
    std::ofstream(linked, std::ios::binary) << old;
    const auto mode = fs::perms(0640);
    fs::permissions(linked, mode);
    fs::create_symlink(linked, path);
    const std::set<std::string> entries = directoryEntries(path.parent_path());
    const std::set<std::string> linkedEntries = directoryEntries(linked.parent_path());

    {
        const FileSizeLimit fullDisk(0);
        try {
            save();
        } catch (...) {
        }
    }
    EXPECT_TRUE(fs::is_symlink(path)) << path;
    EXPECT_EQ(wholeFileText(linked), old) << path << ": a save that failed changed the file";
    EXPECT_EQ(directoryEntries(path.parent_path()), entries) << path;
    EXPECT_EQ(directoryEntries(linked.parent_path()), linkedEntries) << path;

    save();
    EXPECT_TRUE(fs::is_symlink(path)) << path;
    const std::string saved = wholeFileText(linked);
    EXPECT_FALSE(saved.empty()) << path;
    EXPECT_NE(saved, old) << path;
    EXPECT_EQ(fs::status(linked).permissions() & fs::perms::mask, mode) << path;
    EXPECT_EQ(directoryEntries(linked.parent_path()), linkedEntries) << path;
}

} // namespace morvane::framework::test_support
