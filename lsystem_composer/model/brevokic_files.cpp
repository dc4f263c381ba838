#include "automation/file_failure_call.h"
#include "brevokic.h"
#include "document_format.h"
#include "file_failure_report.h"
#include "framework/archive_exception.h"
#include "framework/archive_file_reader.h"
#include "framework/archive_stream.h"
#include "framework/file_exception.h"
#include "framework/file_save.h"

#include <limits>
#include <optional>

namespace morvane::brevok {

using framework::FileCause;
using framework::FileException;

namespace {

// The most that a document read from a pipe or a device may hold, score
// included: some 600,000 notes.
constexpr std::uint64_t DocumentStreamLimit = 32 * framework::kMebibyte;

// Where the score begins, as the 32-bit offset the score server takes.
std::int32_t scoreOffset(std::uint64_t position, const std::string& path)
{
    if (position > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw FileException(FileCause::BadSeek, path);
    return static_cast<std::int32_t>(position);
}

} // namespace

std::int32_t CBrevokic::fileOpen(std::string path)
{
    // Read into a copy that replaces the document only once the document
    // and its score have been read.
    LSystem loaded = m_lsystem;
    std::int32_t offset = 0;
    try {
        // Read through a buffer, so that a large file never stands in memory whole.
        framework::ArchiveFileReader file(path, DocumentStreamLimit);
        try {
            loadDocument(file.readFrom(0), loaded);
        } catch (const framework::ArchiveException& failure) {
            throw framework::ArchiveException(failure.cause(), path);
        }
        offset = scoreOffset(file.position(), path);
    } catch (const FileException& failure) {
        return reportFileFailure(failure);
    }

    // The score server has reported its failure; the document stays as it was.
    if (const std::int32_t result = m_score.loadFromInsideFile(path, &offset, &offset))
        return result;
    m_lsystem = std::move(loaded);
    m_filename = std::move(path);
    return 0;
}

std::int32_t CBrevokic::fileSave()
{
    return saveTo(m_filename);
}

std::int32_t CBrevokic::fileSaveAs(std::string path)
{
    const std::int32_t result = saveTo(path);
    if (result == 0)
        m_filename = std::move(path);
    return result;
}

std::int32_t CBrevokic::saveTo(const std::string& path)
{
    if (path.empty())
        return reportMissingFileName();
    std::optional<framework::FileSave> save;
    try {
        save.emplace(path);
    } catch (const FileException& failure) {
        return reportFileFailure(failure);
    }
    framework::ArchiveWriter archive(save->file());
    storeDocument(archive, m_lsystem);
    archive.close();
    std::int32_t offset = scoreOffset(static_cast<std::uint64_t>(save->file().position()), path);

    // The file names the score server derives from its own follow the
    // document. The score takes the name before its archive is written, so
    // that the archive holds it, and gives it back when the save fails.
    const std::string scoreName = m_score.getFilename();
    m_score.setFilename(path);
    try {
        // The score server has reported its failure; the old document stays whole.
        if (const std::int32_t result =
                m_score.saveToInsideFile(save->scratchPath(), &offset, &offset)) {
            m_score.setFilename(scoreName);
            return result;
        }
        save->commit();
    } catch (...) {
        m_score.setFilename(scoreName);
        throw;
    }
    return 0;
}

std::int32_t CBrevokic::fileOpenMember(std::string path)
{
    return automation::namingFileFailures([&] { return fileOpen(std::move(path)); });
}

std::int32_t CBrevokic::fileSaveMember()
{
    return automation::namingFileFailures([&] { return fileSave(); });
}

std::int32_t CBrevokic::fileSaveAsMember(std::string path)
{
    return automation::namingFileFailures([&] { return fileSaveAs(std::move(path)); });
}

} // namespace morvane::brevok
