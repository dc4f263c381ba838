#include "framework/archive_stream.h"
#include "framework/atomic_file.h"
#include "framework/file.h"
#include "framework/path_names.h"
#include "framework/ui_services.h"
#include "model/score_archive.h"
#include "score.h"
#include "score_messages.h"

#include <limits>

namespace morvane::palvero {

namespace {

using framework::ArchiveException;
using framework::ArchiveReader;
using framework::ArchiveWriter;
using framework::File;
using framework::FileCause;
using framework::FileException;
using framework::OpenMode;

constexpr std::string_view ArchiveExtension = ".OSC";

// Marks the score busy, so that the display does not paint a score in the
// middle of changing, until the import ends in whatever way.
class BusyScope
{
public:
    explicit BusyScope(std::int32_t& busy) : m_busy(busy) { m_busy = 1; }
    ~BusyScope() { m_busy = 0; }

    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::int32_t& m_busy;
};

std::int32_t causeCode(const ArchiveException& failure)
{
    return static_cast<std::int32_t>(failure.cause());
}

// Writes the archive beside the target and renames it into place, so that a
// failed export never leaves a half-written score behind. File failures
// leave; archive failures give their cause.
std::int32_t exportArchive(const ScoreData& score, const std::string& path)
{
    try {
        framework::AtomicFile target(path);
        ArchiveWriter archive(target.file());
        storeScore(archive, score);
        archive.close();
        target.commit();
    } catch (const ArchiveException& failure) {
        return causeCode(failure);
    }
    return 0;
}

// Replaces the score only once the whole archive has been read. File
// failures leave; archive failures give their cause.
std::int32_t importArchive(ScoreData& score, const std::string& path)
{
    File file = File::open(path, OpenMode::ReadOnly);
    try {
        ArchiveReader archive(file);
        score = loadScore(archive, score);
    } catch (const ArchiveException& failure) {
        return causeCode(failure);
    }
    return 0;
}

// The name a score opened from `path` takes: an archive keeps its path as
// given; any other file gets ".OSC" in place of its extension (from the last
// dot of the file name on), or appended when the file name has no dot. The
// directory and base name keep their case, since the file system tells
// cases apart.
std::string archiveNameFor(const std::string& path)
{
    const std::string extension = framework::upperExtension(path);
    if (extension == ArchiveExtension)
        return path;
    std::string name = path.substr(0, path.size() - extension.size());
    name += ArchiveExtension;
    return name;
}

// Moves to `offset`, which must lie inside the file or at its end.
void seekInside(File& file, std::int32_t offset)
{
    if (offset < 0)
        throw FileException(FileCause::BadSeek, file.path());
    if (offset > file.size())
        throw FileException(FileCause::EndOfFile, file.path());
    file.seek(offset, framework::Whence::Begin);
}

// The offset the inside-file members give back; a score that ends beyond
// what that can tell is refused rather than given a wrong end.
std::int32_t endOffset(const File& file)
{
    const std::int64_t position = file.position();
    if (position > std::numeric_limits<std::int32_t>::max())
        throw FileException(FileCause::BadSeek, file.path());
    return static_cast<std::int32_t>(position);
}

template <class Failure> std::int32_t reportInsideFileFailure(const Failure& failure)
{
    return reportFailure(failure, framework::MessageBoxIcon::Exclamation);
}

} // namespace

std::int32_t CScore::exportFile(std::string path)
{
    const framework::WaitCursor waitCursor;
    const std::string extension = framework::upperExtension(path);
    if (extension == ArchiveExtension)
        return exportArchive(m_data, path);
    if (extension == ".SCO")
        return exportScore(std::move(path));
    if (extension == ".ORC")
        return exportOrchestra(std::move(path));
    if (extension == ".MID")
        return exportMidi(std::move(path));
    if (extension == ".DAT")
        return exportData(std::move(path));
    if (extension == ".MVL")
        return exportAllText(std::move(path));
    return 0;
}

std::int32_t CScore::importFile(std::string path)
{
    const framework::WaitCursor waitCursor;
    const BusyScope busy(m_busy);
    const std::string extension = framework::upperExtension(path);
    if (extension == ArchiveExtension)
        return importArchive(m_data, path);
    if (extension == ".SCO")
        return importScore(std::move(path));
    if (extension == ".ORC")
        return importOrchestra(std::move(path));
    if (extension == ".MID")
        return importMidi(std::move(path));
    if (extension == ".MVL")
        return importAllText(std::move(path));
    return 0;
}

std::int32_t CScore::open(std::string path)
{
    initialize();
    const std::int32_t result = importFile(path);
    m_data.filename = archiveNameFor(path);
    return result;
}

std::int32_t CScore::saveToInsideFile(std::string path, std::int32_t& start, std::int32_t& end)
{
    const framework::WaitCursor waitCursor;
    // The caller may pass one variable as both offsets.
    const std::int32_t startOffset = start;
    try {
        File file = File::open(path, OpenMode::ReadWrite);
        seekInside(file, startOffset);
        ArchiveWriter archive(file);
        storeScore(archive, m_data);
        archive.close();
        const std::int32_t archiveEnd = endOffset(file);
        file.close();
        end = archiveEnd;
    } catch (const FileException& failure) {
        return reportInsideFileFailure(failure);
    } catch (const ArchiveException& failure) {
        return reportInsideFileFailure(ArchiveException(failure.cause(), path));
    }
    return 0;
}

std::int32_t CScore::loadFromInsideFile(std::string path, std::int32_t& start, std::int32_t& end)
{
    const framework::WaitCursor waitCursor;
    // The caller may pass one variable as both offsets.
    const std::int32_t startOffset = start;
    try {
        File file = File::open(path, OpenMode::ReadOnly);
        seekInside(file, startOffset);
        ArchiveReader archive(file);
        ScoreData loaded = loadScore(archive, m_data);
        // Gives back the read-ahead, so that the position is the archive's end.
        archive.close();
        const std::int32_t archiveEnd = endOffset(file);
        m_data = std::move(loaded);
        end = archiveEnd;
    } catch (const FileException& failure) {
        return reportInsideFileFailure(failure);
    } catch (const ArchiveException& failure) {
        return reportInsideFileFailure(ArchiveException(failure.cause(), path));
    }
    return 0;
}

} // namespace morvane::palvero
