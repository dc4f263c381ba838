#include "framework/cancellation.h"
#include "framework/file_exception.h"
#include "framework/file_read.h"
#include "framework/file_save.h"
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

using framework::FileException;

constexpr const char* DumpOpenFailure = "Could not open file in CScore::ExportTextAll";
constexpr const char* DumpWriteFailure = "Unidentified exception in CScore::ExportAllText.";
constexpr const char* DumpReadFailure = "Unidentified exception in CScore::ImportAllText.";
constexpr const char* SceneOpenFailure = "Could not open file in CScore::ExportVrml";

constexpr std::int32_t Written = 0;
constexpr std::int32_t NotOpened = 1;
// ExportAllText's result when the dump could not be written whole.
constexpr std::int32_t NotWrittenWhole = -1;

// The most that a dump read from a pipe or a device may hold: the dump of a
// score of some 800,000 notes.
constexpr std::uint64_t DumpStreamLimit = 32 * framework::kMebibyte;

// Saves bytes as the whole file; false when the file cannot be opened for
// writing. Failures after the opening are thrown.
bool saveOpenedFile(const std::string& path, const std::string& bytes)
{
    std::optional<framework::FileSave> save;
    try {
        save.emplace(path);
    } catch (const FileException&) {
        return false;
    }
    save->file().write(bytes.data(), bytes.size());
    save->commit();
    return true;
}

// Opens the dump through `open` and applies the score options it holds to
// the score; false when `open` gives no lines.
template <class Open> bool readTextDumpInto(ScoreData& score, Open open)
{
    TextDumpSettings settings;
    {
        const framework::WaitCursor wait;
        std::optional<framework::FileLines> lines = open();
        if (!lines)
            return false;
        settings = readTextDump(*lines);
    }
    settings.applyTo(score);
    return true;
}

} // namespace

std::int32_t CScore::exportAllText(std::string path)
{
    try {
        bool opened = false;
        {
            framework::WaitCursor wait;
            opened = saveOpenedFile(path, textDump(m_data));
        }
        if (!opened) {
            showScoreMessage(DumpOpenFailure);
            return NotOpened;
        }
        return Written;
    } catch (const FileException& failure) {
        reportFailure(failure);
    } catch (...) {
        showScoreMessage(DumpWriteFailure);
    }
    return NotWrittenWhole;
}

std::int32_t CScore::importAllText(std::string path)
{
    readTextDumpFile(path);
    return ImportAllTextResult;
}

void CScore::exportTextDumpDocument(const std::string& path)
{
    const framework::WaitCursor wait;
    framework::saveWholeFile(path, textDump(m_data));
}

void CScore::importTextDumpDocument(const std::string& path)
{
    readTextDumpInto(m_data, [&] {
        return std::optional<framework::FileLines>(std::in_place, path, DumpStreamLimit,
                                                   TextLineLimit);
    });
}

bool CScore::readTextDumpFile(const std::string& path)
{
    try {
        // A file that cannot be opened, a directory among them, is passed
        // over without a message.
        return readTextDumpInto(m_data, [&]() -> std::optional<framework::FileLines> {
            try {
                return framework::FileLines(path, DumpStreamLimit, TextLineLimit);
            } catch (const FileException&) {
                return std::nullopt;
            }
        });
    } catch (const FileException& failure) {
        reportFailure(failure);
    } catch (const framework::WorkCancelled&) {
        throw;
    } catch (...) {
        showScoreMessage(DumpReadFailure);
    }
    return false;
}

// A failure after the file was opened passes to the caller.
std::int32_t CScore::exportVrml(std::string path)
{
    bool opened = false;
    {
        framework::WaitCursor wait;
        opened = saveOpenedFile(path, vrmlScene(m_data));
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
        framework::saveWholeFile(path, numberTable(m_data));
    } catch (const FileException& failure) {
        return reportFailure(failure);
    }
    return Written;
}

} // namespace morvane::palvero
