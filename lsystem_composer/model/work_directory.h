#pragma once

#include "framework/file.h"

#include <string>

namespace morvane::brevok {

// The current directory as the place of Iterate's work files, held under an
// exclusive lock for as long as this object lives, so that a second Iterate
// in the same directory, in this program or another, fails with a sharing
// violation instead of corrupting the files of the first. The files are
// named relative to the directory that was locked and opened without
// following symbolic links.
class WorkDirectory
{
public:
    // Throws FileException naming reportName: a sharing violation when
    // another Iterate holds the directory.
    explicit WorkDirectory(const std::string& reportName);
    ~WorkDirectory();

    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    // Creates the regular file `name`, or empties it, for reading and
    // writing, locked against other programs. Throws FileException.
    framework::File create(const std::string& name) const;
    // 0, or the error number of the failed rename.
    int rename(const std::string& from, const std::string& to) const;
    // 0 when the file is gone, also when there was none; else the error number.
    int remove(const std::string& name) const;

private:
    int m_descriptor = -1;
};

} // namespace morvane::brevok
