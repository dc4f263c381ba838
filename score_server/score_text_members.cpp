#include "framework/file_exception.h"
#include "framework/ui_services.h"
#include "model/number_table.h"
#include "model/text_dump.h"
#include "model/text_files.h"
#include "model/vrml_scene.h"
#include "score.h"
#include "score_messages.h"

#include <optional>

// The members that write the score for people and other programs: the text
// dump, which also reads back the score options, the VRML scene and the
// number table.

namespace morvane::palvero {

namespace {

using framework::File;
using framework::FileException;

constexpr const char* DumpOpenFailure = "Could not open file in CScore::ExportTextAll";
constexpr const char* DumpWriteFailure = "Unidentified exception in CScore::ExportAllText.";
constexpr const char* DumpReadFailure = "Unidentified exception in CScore::ImportAllText.";
constexpr const char* SceneOpenFailure = "Could not open file in CScore::ExportVrml";

constexpr std::int32_t Written = 0;
constexpr std::int32_t NotOpened = 1;
// ExportAllText's result when the dump could not be written whole.
constexpr std::int32_t NotWrittenWhole = -1;
// ImportAllText's result, whatever happened.
constexpr std::int32_t ImportResult = -1;

// The file created, or emptied when it exists; nothing when it cannot be.
std::optional<File> openForWriting(const std::string& path)
{
    try {
        return File::open(path, framework::OpenMode::CreateReadWrite);
    } catch (const FileException&) {
        return std::nullopt;
    }
}

std::optional<File> openForReading(const std::string& path)
{
    try {
        return File::open(path, framework::OpenMode::ReadOnly);
    } catch (const FileException&) {
        return std::nullopt;
    }
}

// Writes bytes to a file opened for them and closes it; false when the file
// cannot be opened. Failures after the opening are thrown.
bool writeOpenedFile(const std::string& path, const std::string& bytes)
{
    std::optional<File> file = openForWriting(path);
    if (!file)
        return false;
    file->write(bytes.data(), bytes.size());
    file->close();
    return true;
}

} // namespace

std::int32_t CScore::exportAllText(std::string path)
{
    try {
        bool opened = false;
        {
            framework::WaitCursor wait;
            opened = writeOpenedFile(path, textDump(m_data));
        }
        if (!opened) {
            showScoreMessage(DumpOpenFailure);
            return NotOpened;
        }
        return Written;
    } catch (const FileException& failure) {
        showScoreMessage(failure.message());
    } catch (...) {
        showScoreMessage(DumpWriteFailure);
    }
    return NotWrittenWhole;
}

std::int32_t CScore::importAllText(std::string path)
{
    try {
        TextDumpSettings settings;
        {
            framework::WaitCursor wait;
            std::optional<File> file = openForReading(path);
            if (!file)
                return ImportResult;
            settings = readTextDump(*file);
        }
        settings.applyTo(m_data);
    } catch (const FileException& failure) {
        showScoreMessage(failure.message());
    } catch (...) {
        showScoreMessage(DumpReadFailure);
    }
    return ImportResult;
}

// A failure after the file was opened passes to the caller.
std::int32_t CScore::exportVrml(std::string path)
{
    bool opened = false;
    {
        framework::WaitCursor wait;
        opened = writeOpenedFile(path, vrmlScene(m_data));
    }
    if (!opened) {
        showScoreMessage(SceneOpenFailure);
        return NotOpened;
    }
    return Written;
}

std::int32_t CScore::exportData(std::string path)
{
    try {
        framework::WaitCursor wait;
        writeTextFile(path, numberTable(m_data));
    } catch (const FileException& failure) {
        showScoreMessage(failure.message());
        return static_cast<std::int32_t>(failure.cause());
    }
    return Written;
}

} // namespace morvane::palvero
