// Saving a whole file as a careful desktop program does: the new content is
// written to a scratch file and takes the target's place only once it is
// complete, yet the save looks to the user like a plain open for writing.
#pragma once

#include "framework/file.h"
#include "framework/file_size_signal.h"
#include "framework/scratch_file.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace morvane::framework {

class FileSave
{
public:
    // Refuses a target that opening it for writing would refuse: a missing
    // directory, a directory in its place, a file the user may not write (a
    // FileException naming the target, which stays as it was). A symbolic
    // link is followed to the file it names, which is created when missing.
    // Then opens the scratch file that takes the new content; it cannot
    // outlive the save, even when the process is killed. Until the save
    // ends, a write past the process's file-size limit fails as on a full
    // disk instead of ending the process.
    explicit FileSave(std::string target);
    // Removes the scratch file.
    ~FileSave() = default;

    FileSave(const FileSave&) = delete;
    FileSave& operator=(const FileSave&) = delete;

    const std::string& target() const { return m_target; }
    // The scratch file, open for reading and writing.
    File& file() { return m_scratch.file(); }
    // A path that opens it, for writers that open it by name; their failures
    // name the target.
    const std::string& scratchPath() const { return m_scratch.path(); }

    // Makes the scratch file's content the target's. Usually the scratch
    // file, flushed to the disk and given the target's mode, owner, group
    // and extended attributes (its ACL among them), is renamed over the
    // target. Where a rename would change which file the name stands for or
    // what it lets whom do (a file with several hard links, a directory
    // where no new file can be made, an owner, group or extended attribute
    // that cannot be kept, a device), the complete content is copied into
    // the target in place instead, after room for it has been reserved. A
    // failure is a FileException naming the target; the target is then as
    // it was.
    void commit();

private:
    void openScratchFile();
    // 0, or the error that kept the file from being made there.
    int openScratchFileIn(const std::string& directory);
    void keepOwnerOrWriteInPlace();
    void replaceTarget();
    void writeTargetInPlace();

    // First made, last gone: it covers every write of the save.
    FileSizeSignalHold m_fileSizeSignalHold;
    std::string m_target;
    // The file the target's links end at; the target itself when it is no link.
    std::string m_resolvedTarget;
    std::optional<struct stat> m_existing;
    bool m_inPlace = false;
    ScratchFile m_scratch;
};

// Saves bytes as the whole content of the file at path through FileSave.
void saveWholeFile(const std::string& path, std::string_view bytes);

} // namespace morvane::framework
