#pragma once

#include "framework/atomic_file.h"

#include <string>

namespace morvane::brevok {

// A document written to a temporary file beside its destination and renamed
// over it once complete, so that a failed save leaves the old document
// whole. The temporary file has a path, because the score server writes the
// score into it by name.
class DocumentReplacement
{
public:
    // Fails as opening the destination for writing would (a missing
    // directory, a read-only document, a directory in its place), with a
    // FileException naming the destination. A destination that did not exist
    // is created empty and removed again unless the replacement is committed.
    explicit DocumentReplacement(std::string destination);
    ~DocumentReplacement();

    DocumentReplacement(const DocumentReplacement&) = delete;
    DocumentReplacement& operator=(const DocumentReplacement&) = delete;

    framework::File& file() { return m_replacement.file(); }
    const std::string& temporaryPath() const { return m_replacement.temporaryPath(); }

    // Writes the file through to the disk, gives it the destination's
    // permissions and renames it over the destination. Throws FileException.
    void commit();

private:
    std::string m_destination;
    bool m_createdDestination = false;
    framework::AtomicFile m_replacement;
    bool m_committed = false;
};

} // namespace morvane::brevok
