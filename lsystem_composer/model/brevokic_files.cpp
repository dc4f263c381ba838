#include "brevokic.h"
#include "document_format.h"
#include "document_replacement.h"
#include "file_failure_report.h"
#include "framework/archive_exception.h"
#include "framework/archive_stream.h"
#include "framework/file.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>

namespace morvane::brevok {

using framework::File;
using framework::FileCause;
using framework::FileException;

namespace {

// Opens a document for reading only. Anything but a regular file (a
// directory, a pipe that would wait for a writer) is refused as access denied.
File openForReading(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        framework::throwFileException(errno, path);
    File file = File::adopt(descriptor, path);
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0)
        framework::throwFileException(errno, path);
    if (!S_ISREG(status.st_mode))
        throw FileException(FileCause::AccessDenied, path);
    return file;
}

// Where the document's data ends and the score begins, as the 32-bit offset
// the score server takes.
std::int32_t scoreOffset(const File& file)
{
    const std::int64_t position = file.position();
    if (position > std::numeric_limits<std::int32_t>::max())
        throw FileException(FileCause::BadSeek, file.path());
    return static_cast<std::int32_t>(position);
}

} // namespace

std::int32_t CBrevokic::fileOpen(std::string path)
{
    File file;
    try {
        file = openForReading(path);
    } catch (const FileException& failure) {
        return reportFileFailure(failure);
    }
    // Read into a copy that replaces the document only once the read succeeded.
    LSystem loaded = m_lsystem;
    framework::ArchiveReader archive(file);
    try {
        loadDocument(archive, loaded);
    } catch (const framework::ArchiveException& failure) {
        throw framework::ArchiveException(failure.cause(), path);
    }
    // Gives back what the archive read ahead, so that the position is where the score begins.
    archive.close();
    std::int32_t offset = scoreOffset(file);
    file.close();

    m_score.loadFromInsideFile(path, &offset, &offset);
    m_lsystem = std::move(loaded);
    m_filename = std::move(path);
    return 0;
}

std::int32_t CBrevokic::fileSave()
{
    if (m_filename.empty())
        return reportMissingFileName();
    std::optional<DocumentReplacement> replacement;
    try {
        replacement.emplace(m_filename);
    } catch (const FileException& failure) {
        return reportFileFailure(failure);
    }
    File& file = replacement->file();
    framework::ArchiveWriter archive(file);
    storeDocument(archive, m_lsystem);
    archive.close();
    std::int32_t offset = scoreOffset(file);

    // The file names the score server derives from its own follow the document.
    m_score.setFilename(m_filename);
    // The score server has reported its failure; the old document stays whole.
    if (const std::int32_t result =
            m_score.saveToInsideFile(replacement->temporaryPath(), &offset, &offset))
        return result;
    replacement->commit();
    return 0;
}

std::int32_t CBrevokic::fileSaveAs(std::string path)
{
    m_filename = std::move(path);
    return fileSave();
}

} // namespace morvane::brevok
