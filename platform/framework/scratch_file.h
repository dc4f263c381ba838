// The scratch file of a save, which cannot outlive the save: it has no name
// until it takes the target's (an unnamed temporary file), or, where the
// file system makes no unnamed files, a hidden name that the next save in
// its directory removes once the process that wrote it has gone.
#pragma once

#include "framework/file.h"
#include "framework/shown_file_name.h"

#include <optional>
#include <string>
#include <sys/types.h>

namespace morvane::framework {

class ScratchFile
{
public:
    ScratchFile() = default;
    // Removes a named scratch file that has not taken the target's name.
    ~ScratchFile();

    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Makes the scratch file in directory with mode (as creating a file
    // does: the umask or the directory's default ACL apply); failures of
    // its File will name failureName. Gives 0, or the error that kept the
    // file from being made there; after an error it may be opened again.
    int open(const std::string& directory, mode_t mode, const std::string& failureName);

    // Open for reading and writing.
    File& file() { return m_file; }
    // A path that opens the same file, for writers that open it by name;
    // failures of a file opened there name failureName too.
    const std::string& path() const { return m_path; }

    // Gives the complete scratch file the name target, in the same
    // directory, replacing the file that had it. Gives 0 or the error.
    int replace(const std::string& target);

private:
    int openUnnamed(mode_t mode, const std::string& failureName);
    int openNamed(mode_t mode, const std::string& failureName);

    std::string m_directory;
    File m_file;
    std::string m_path;
    // The scratch file has a name of its own to remove.
    bool m_named = false;
    std::optional<ShownFileName> m_shownName;
};

} // namespace morvane::framework
