// A file written beside its destination and renamed over it once complete,
// so that the destination holds either its old or its whole new content.
#pragma once

#include "framework/file.h"

#include <string>

namespace morvane::framework {

class AtomicFile
{
public:
    // Creates an empty temporary file in the destination's directory.
    // Failures, here and later, name the destination.
    explicit AtomicFile(std::string destination);
    // Removes the temporary file unless it was committed.
    ~AtomicFile();

    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& destination() const { return m_destination; }
    // Where the new content stands until it is committed, for writers that
    // need the file by name.
    const std::string& temporaryPath() const { return m_temporaryPath; }
    // The temporary file, open for reading and writing.
    File& file() { return m_file; }

    // Writes the file through to the disk, gives it the permissions of the
    // file it replaces (or those of a newly created file) and renames it
    // over the destination.
    void commit();

private:
    std::string m_destination;
    std::string m_temporaryPath;
    File m_file;
    bool m_committed = false;
};

} // namespace morvane::framework
