#include "automation/file_failure_call.h"
#include "framework/archive_file_reader.h"
#include "framework/archive_stream.h"
#include "framework/file.h"
#include "framework/file_read.h"
#include "framework/file_save.h"
#include "framework/path_names.h"
#include "framework/shown_file_name.h"
#include "framework/ui_services.h"
#include "model/score_archive.h"
#include "score.h"
#include "score_file_types.h"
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
// The most that a file holding an archive, read from a pipe or a device, may
// hold: a score of some 600,000 notes.
constexpr std::uint64_t ArchiveStreamLimit = 32 * framework::kMebibyte;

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
        framework::FileSave save(path);
        ArchiveWriter archive(save.file());
        storeScore(archive, score);
        archive.close();
        save.commit();
    } catch (const ArchiveException& failure) {
        return causeCode(failure);
    }
    return 0;
}

// Replaces the score only once the whole archive has been read. File
// failures leave; archive failures give their cause.
std::int32_t importArchive(ScoreData& score, const std::string& path)
{
    framework::ArchiveFileReader file(path, ArchiveStreamLimit);
    try {
        score = loadScore(file.readFrom(0), score);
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

// `offset` must lie inside the file or at its end.
void requireInside(std::int32_t offset, std::uint64_t size, const std::string& path)
{
    if (offset < 0)
        throw FileException(FileCause::BadSeek, path);
    if (static_cast<std::uint64_t>(offset) > size)
        throw FileException(FileCause::EndOfFile, path);
}

// The offset the inside-file members give back; a score that ends beyond
// what that can tell is refused rather than given a wrong end.
std::int32_t endOffset(std::uint64_t position, const std::string& path)
{
    if (position > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        throw FileException(FileCause::BadSeek, path);
    return static_cast<std::int32_t>(position);
}

template <class Failure> std::int32_t reportInsideFileFailure(const Failure& failure)
{
    return reportFailure(failure, framework::MessageBoxIcon::Exclamation);
}

// An archive member's result as the score window takes it: a cause other
// than 0 leaves as the archive failure, naming the file.
std::int32_t archiveResult(std::int32_t result, const std::string& path)
{
    if (result != 0)
        throw ArchiveException(static_cast<framework::ArchiveCause>(result), path);
    return result;
}

} // namespace

std::int32_t CScore::exportFile(std::string path)
{
    const framework::WaitCursor waitCursor;
    switch (scoreFileTypeOf(path)) {
    case ScoreFileType::Archive:
        return exportArchive(m_data, path);
    case ScoreFileType::CsoundScore:
        return exportScore(std::move(path));
    case ScoreFileType::CsoundOrchestra:
        return exportOrchestra(std::move(path));
    case ScoreFileType::Midi:
        return exportMidi(std::move(path));
    case ScoreFileType::NumberTable:
        return exportData(std::move(path));
    case ScoreFileType::TextDump:
        return exportAllText(std::move(path));
    case ScoreFileType::Other:
        break;
    }
    return 0;
}

std::int32_t CScore::importFile(std::string path)
{
    return importByExtension(std::move(path)).result;
}

std::int32_t CScore::exportDocument(const std::string& path)
{
    switch (scoreFileTypeOf(path)) {
    case ScoreFileType::Archive:
        return archiveResult(exportFile(path), path);
    case ScoreFileType::Midi:
        exportMidiDocument(path);
        return 0;
    case ScoreFileType::TextDump:
        exportTextDumpDocument(path);
        return 0;
    case ScoreFileType::Other:
        requireWrittenScoreFileType(path);
        break;
    case ScoreFileType::CsoundScore:
    case ScoreFileType::CsoundOrchestra:
    case ScoreFileType::NumberTable:
        break;
    }
    return exportFile(path);
}

void CScore::saveDocumentAs(const std::string& path)
{
    std::string filename = m_data.filename;
    std::string outputMidiFilename = m_data.outputMidiFilename;
    std::string outputSoundFilename = m_data.outputSoundFilename;
    m_data.rename(path);
    try {
        exportDocument(path);
    } catch (...) {
        m_data.filename = std::move(filename);
        m_data.outputMidiFilename = std::move(outputMidiFilename);
        m_data.outputSoundFilename = std::move(outputSoundFilename);
        throw;
    }
}

std::int32_t CScore::importDocument(const std::string& path)
{
    const ImportOutcome outcome = importDocumentFile(path);
    if (!outcome.archive)
        return outcome.result;
    archiveResult(outcome.result, path);
    // The archive's stored name is the one it was once written under, which
    // may be another file by now: the score is named by the file it came from.
    m_data.rename(path);
    return 0;
}

std::int32_t CScore::exportMember(std::string path)
{
    return automation::namingFileFailures([&] { return exportFile(std::move(path)); });
}

std::int32_t CScore::importMember(std::string path)
{
    return automation::namingFileFailures([&] { return importFile(std::move(path)); });
}

std::int32_t CScore::openMember(std::string path)
{
    return automation::namingFileFailures([&] { return open(std::move(path)); });
}

CScore::ImportOutcome CScore::importByExtension(std::string path)
{
    const framework::WaitCursor waitCursor;
    const BusyScope busy(m_busy);
    const auto outcomeOf = [](std::int32_t result) { return ImportOutcome{result, result == 0}; };
    switch (scoreFileTypeOf(path)) {
    case ScoreFileType::Archive: {
        const std::int32_t result = importArchive(m_data, path);
        return {result, result == 0, true};
    }
    case ScoreFileType::CsoundScore:
        return outcomeOf(importScore(std::move(path)));
    case ScoreFileType::CsoundOrchestra:
        return outcomeOf(importOrchestra(std::move(path)));
    case ScoreFileType::Midi:
        return outcomeOf(importMidi(std::move(path)));
    case ScoreFileType::TextDump:
        return {ImportAllTextResult, readTextDumpFile(path)};
    case ScoreFileType::NumberTable:
    case ScoreFileType::Other:
        break;
    }
    return {};
}

CScore::ImportOutcome CScore::importDocumentFile(std::string path)
{
    switch (scoreFileTypeOf(path)) {
    case ScoreFileType::Midi: {
        const BusyScope busy(m_busy);
        importMidiDocument(path);
        return {};
    }
    case ScoreFileType::TextDump: {
        const BusyScope busy(m_busy);
        importTextDumpDocument(path);
        return {ImportAllTextResult};
    }
    case ScoreFileType::NumberTable:
    case ScoreFileType::Other:
        requireReadScoreFileType(path);
        break;
    case ScoreFileType::Archive:
    case ScoreFileType::CsoundScore:
    case ScoreFileType::CsoundOrchestra:
        break;
    }
    return importByExtension(std::move(path));
}

CScore::ImportOutcome CScore::openFile(std::string path,
                                       ImportOutcome (CScore::*importer)(std::string))
{
    initialize();
    const ImportOutcome outcome = (this->*importer)(path);
    m_data.rename(archiveNameFor(path));
    return outcome;
}

std::int32_t CScore::open(std::string path)
{
    return openFile(std::move(path), &CScore::importByExtension).result;
}

std::int32_t CScore::openDocument(const std::string& path)
{
    ScoreData kept = m_data;
    ImportOutcome outcome;
    try {
        outcome = openFile(path, &CScore::importDocumentFile);
    } catch (...) {
        m_data = std::move(kept);
        throw;
    }
    if (!outcome.read)
        m_data = std::move(kept);
    return outcome.archive ? archiveResult(outcome.result, path) : outcome.result;
}

std::int32_t CScore::saveToInsideFile(std::string path, std::int32_t& start, std::int32_t& end)
{
    const framework::WaitCursor waitCursor;
    // The caller may pass one variable as both offsets.
    const std::int32_t startOffset = start;
    // A save's scratch file is named as the file that it is to replace.
    const std::string name = framework::shownFileName(path);
    try {
        File file = File::open(path, OpenMode::ReadWrite);
        requireInside(startOffset, static_cast<std::uint64_t>(file.size()), name);
        file.seek(startOffset, framework::Whence::Begin);
        ArchiveWriter archive(file);
        storeScore(archive, m_data);
        archive.close();
        const std::int32_t archiveEnd =
            endOffset(static_cast<std::uint64_t>(file.position()), name);
        file.close();
        end = archiveEnd;
    } catch (const FileException& failure) {
        return reportInsideFileFailure(failure);
    } catch (const ArchiveException& failure) {
        return reportInsideFileFailure(ArchiveException(failure.cause(), name));
    }
    return 0;
}

std::int32_t CScore::loadFromInsideFile(std::string path, std::int32_t& start, std::int32_t& end)
{
    const framework::WaitCursor waitCursor;
    // The caller may pass one variable as both offsets.
    const std::int32_t startOffset = start;
    try {
        framework::ArchiveFileReader file(path, ArchiveStreamLimit);
        requireInside(startOffset, file.size(), path);
        ScoreData loaded =
            loadScore(file.readFrom(static_cast<std::uint64_t>(startOffset)), m_data);
        const std::int32_t archiveEnd = endOffset(file.position(), path);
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
