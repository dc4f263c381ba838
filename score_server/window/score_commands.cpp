/*
 * Builds the score window's command table and the actions behind it. An action asks for a path
 * through the UI services' file dialog where it needs one, then calls a score member. It returns
 * false only when that dialog gave no path, so a WhenRan entry refreshes only after the score was
 * touched. scoreCommands hands out the table in menu order, with separators as entries that have
 * no text and no action. findScoreCommand looks an entry up by id.
 */
#include "window/score_commands.h"

#include "application_title.h"
#include "framework/ui_services.h"
#include "score.h"
#include "score_file_types.h"
#include "vrml_display.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"
#include "window/file_filters.h"

#include <array>
#include <optional>
#include <string>
#include <utility>

namespace morvane::palvero {

namespace {

using framework::uiServices;

// The default extension of the save dialogs that New and Save as show.
constexpr const char* ArchiveExtension = "osc";

// The path chosen in a file dialog; nothing when the dialog was cancelled or
// left with an empty path.
std::optional<std::string> chooseFile(bool save, const char* filter,
                                      std::string defaultExtension = {},
                                      std::string initialName = {})
{
    framework::FileDialogRequest request;
    request.save = save;
    request.filter = filter;
    request.defaultExtension = std::move(defaultExtension);
    request.initialName = std::move(initialName);
    std::optional<std::string> path = uiServices().fileDialog(request);
    // A dialog left with an empty path counts as cancelled, so the actions that take a path from
    // chooseFile are not given an empty one.
    if (!path || path->empty())
        return std::nullopt;
    return path;
}

std::optional<std::string> chooseFileToOpen(const char* filter)
{
    return chooseFile(false, filter);
}

std::optional<std::string> chooseArchiveToSave(CScore& score, const char* filter)
{
    // The score's current filename is offered as the initial name.
    return chooseFile(true, filter, ArchiveExtension, score.filename());
}

// Save as takes the name of a path with ".osc" in it, as written, for an
// archive that it wrote there; any other path it only writes.
void saveUnder(CScore& score, const std::string& path)
{
    // The substring test comes first, so scoreFileTypeOf is consulted only for a path that
    // contains ".osc".
    if (path.find(".osc") != std::string::npos && scoreFileTypeOf(path) == ScoreFileType::Archive)
        score.saveDocumentAs(path);
    else
        score.exportDocument(path);
}

bool newScore(CScore& score, QWidget&)
{
    const auto path = chooseArchiveToSave(score, filters::Score);
    if (!path)
        return false;
    // The path is checked before initialize resets the score.
    requireWrittenScoreFileType(*path);
    score.initialize();
    // Unlike saveUnder, New chooses between saving and exporting by file type alone, without the
    // ".osc" substring test.
    if (scoreFileTypeOf(*path) == ScoreFileType::Archive)
        score.saveDocumentAs(*path);
    else
        score.exportDocument(*path);
    return true;
}

bool openScore(CScore& score, QWidget&)
{
    const auto path = chooseFileToOpen(filters::Import);
    if (!path)
        return false;
    score.openDocument(*path);
    return true;
}

bool saveScoreAs(CScore& score, QWidget&)
{
    const auto path = chooseArchiveToSave(score, filters::SaveAs);
    if (!path)
        return false;
    saveUnder(score, *path);
    return true;
}

// A score that was never opened from or saved to a file of its own is saved
// as Save as saves it, so that it goes where the user says and not over a
// file of its default name.
bool saveScore(CScore& score, QWidget& window)
{
    if (score.isUnnamed())
        return saveScoreAs(score, window);
    // A named score is written back under its own filename with no dialog, so this branch returns
    // true.
    score.exportDocument(score.filename());
    return true;
}

bool closeScore(CScore& score, QWidget&)
{
    // Close resets the score in place rather than closing the window, and its entry refreshes
    // Always.
    score.initialize();
    return true;
}

bool importFile(CScore& score, QWidget&)
{
    const auto path = chooseFileToOpen(filters::Import);
    if (!path)
        return false;
    score.importDocument(*path);
    return true;
}

bool exportFile(CScore& score, QWidget&)
{
    // Unlike the save dialogs, this one has no default extension and no initial name.
    const auto path = chooseFile(true, filters::Export);
    if (!path)
        return false;
    score.exportDocument(*path);
    return true;
}

bool importFunctions(CScore& score, QWidget&)
{
    const auto path = chooseFileToOpen(filters::CsoundScore);
    if (!path)
        return false;
    score.importFunctions(*path);
    return true;
}

bool exportFunctions(CScore& score, QWidget&)
{
    const auto path = chooseFile(true, filters::CsoundScore);
    if (!path)
        return false;
    score.exportFunctions(*path);
    return true;
}

bool editFunctions(CScore& score, QWidget& window)
{
    openFunctionsDialog(score, window);
    return true;
}

bool deleteFunctions(CScore& score, QWidget&)
{
    // An empty function list replaces the current one; the entry refreshes Never.
    score.setFunctions({});
    return true;
}

bool importOrchestra(CScore& score, QWidget&)
{
    const auto path = chooseFileToOpen(filters::CsoundOrchestra);
    if (!path)
        return false;
    // The reader follows the path's extension, whatever the filter.
    score.importDocument(*path);
    return true;
}

bool exportOrchestra(CScore& score, QWidget&)
{
    // Written with no dialog, under the orchestra filename the score already holds.
    score.exportOrchestra(score.orchestraFilename());
    return true;
}

bool editOrchestra(CScore& score, QWidget& window)
{
    openOrchestraDialog(score, window);
    return true;
}

bool deleteOrchestra(CScore& score, QWidget&)
{
    score.data().instruments.clear();
    score.data().arrangement.clear();
    return true;
}

bool importScore(CScore& score, QWidget&)
{
    const auto path = chooseFileToOpen(filters::CsoundScore);
    if (!path)
        return false;
    score.importDocument(*path);
    return true;
}

bool exportScore(CScore& score, QWidget&)
{
    score.exportScore(score.scoreFilename());
    return true;
}

bool scaleNotes(CScore& score, QWidget& window)
{
    openNoteScaleDialog(score, window);
    return true;
}

bool scaleActualToTarget(CScore& score, QWidget&)
{
    score.scaleActualToTarget();
    return true;
}

bool editNotes(CScore& score, QWidget& window)
{
    openEditNotesDialog(score, window);
    return true;
}

bool deleteNotes(CScore& score, QWidget&)
{
    // With no notes left, paintEvent returns early and the display shows its plain background.
    score.setNoteCount(0);
    return true;
}

bool displayVrml(CScore& score, QWidget&)
{
    displayVrmlScene(score);
    return true;
}

bool editScoreOptions(CScore& score, QWidget& window)
{
    openScoreOptionsDialog(score, window);
    return true;
}

bool importMidi(CScore& score, QWidget&)
{
    const auto path = chooseFileToOpen(filters::Midi);
    if (!path)
        return false;
    score.importMidiDocument(*path);
    return true;
}

bool exportMidi(CScore& score, QWidget&)
{
    score.exportMidiDocument(score.outputMidiFilename());
    return true;
}

bool playMidi(CScore& score, QWidget&)
{
    // The verb goes to the output MIDI document: "open" here, "edit" for Edit.
    score.outputMidiDocumentVerb("open");
    return true;
}

bool editMidi(CScore& score, QWidget&)
{
    score.outputMidiDocumentVerb("edit");
    return true;
}

bool renderSoundfile(CScore& score, QWidget&)
{
    const std::string text =
        "Are you sure you want to create the soundfile\n" + score.outputSoundFilename() + "?\n";
    const int answer =
        uiServices().messageBox(text, ApplicationTitle, framework::MessageBoxButtons::YesNo,
                                framework::MessageBoxIcon::Exclamation);
    // Only a Yes answer renders. The command returns true either way, and its entry refreshes
    // Never.
    if (answer == framework::IdYes)
        score.outputSoundfileMix();
    return true;
}

bool playSoundfile(CScore& score, QWidget&)
{
    score.outputSoundfilePlay();
    return true;
}

bool editSoundfile(CScore& score, QWidget&)
{
    score.outputSoundfileEdit();
    return true;
}

bool editSoundfileOptions(CScore& score, QWidget& window)
{
    openSoundfileOptionsDialog(score, window);
    return true;
}

bool showAbout(CScore&, QWidget& window)
{
    openAboutDialog(window);
    return true;
}

bool showCsoundHelp(CScore&, QWidget&)
{
    // The qualified name calls the free function; the unqualified name here would call this
    // command itself.
    palvero::showCsoundHelp();
    return true;
}

// A separator has a null text, id 0 and a null action, and never refreshes.
constexpr ScoreCommand separator(const char* menu)
{
    return {menu, nullptr, 0, nullptr, RefreshAfter::Never};
}

// Array order is the menu order that scoreCommands hands out. findScoreCommand returns the first
// entry with a matching id, so a repeated id would hide the later entries.
constexpr auto Commands = std::to_array<ScoreCommand>({
    {"File", "New...", 57600, newScore, RefreshAfter::WhenRan},
    {"File", "Open...", 57601, openScore, RefreshAfter::WhenRan},
    {"File", "Save...", 57603, saveScore, RefreshAfter::WhenRan},
    {"File", "Save as...", 32774, saveScoreAs, RefreshAfter::WhenRan},
    {"File", "Close", 57602, closeScore, RefreshAfter::Always},
    separator("File"),
    {"File", "Import...", 32775, importFile, RefreshAfter::WhenRan},
    {"File", "Export...", 32776, exportFile, RefreshAfter::Never},
    {"Functions", "Import...", 32802, importFunctions, RefreshAfter::WhenRan},
    {"Functions", "Export...", 32806, exportFunctions, RefreshAfter::WhenRan},
    separator("Functions"),
    {"Functions", "Edit", 32780, editFunctions, RefreshAfter::Never},
    {"Functions", "Delete all", 32805, deleteFunctions, RefreshAfter::Never},
    {"Orchestra", "Import...", 32803, importOrchestra, RefreshAfter::WhenRan},
    {"Orchestra", "Export...", 32807, exportOrchestra, RefreshAfter::Never},
    separator("Orchestra"),
    {"Orchestra", "Edit", 32786, editOrchestra, RefreshAfter::Never},
    {"Orchestra", "Delete all", 32778, deleteOrchestra, RefreshAfter::Never},
    {"Score", "Import...", 32808, importScore, RefreshAfter::WhenRan},
    {"Score", "Export...", 32809, exportScore, RefreshAfter::Never},
    separator("Score"),
    {"Score", "Scale...", 32784, scaleNotes, RefreshAfter::Always},
    {"Score", "Scale actual to target", 32801, scaleActualToTarget, RefreshAfter::Always},
    separator("Score"),
    {"Score", "Edit...", 32782, editNotes, RefreshAfter::Always},
    {"Score", "Delete all notes", 32800, deleteNotes, RefreshAfter::Always},
    separator("Score"),
    {"Score", "VRML display...", 32804, displayVrml, RefreshAfter::Never},
    separator("Score"),
    {"Score", "Options...", 32787, editScoreOptions, RefreshAfter::Always},
    {"Midifile", "Import...", 32810, importMidi, RefreshAfter::WhenRan},
    {"Midifile", "Export...", 32811, exportMidi, RefreshAfter::Never},
    separator("Midifile"),
    {"Midifile", "Play...", 32793, playMidi, RefreshAfter::Never},
    {"Midifile", "Edit...", 32794, editMidi, RefreshAfter::Never},
    {"Soundfile", "Render", 32797, renderSoundfile, RefreshAfter::Never},
    separator("Soundfile"),
    {"Soundfile", "Play...", 32795, playSoundfile, RefreshAfter::Never},
    {"Soundfile", "Edit...", 32796, editSoundfile, RefreshAfter::Never},
    separator("Soundfile"),
    {"Soundfile", "Options...", 32785, editSoundfileOptions, RefreshAfter::Never},
    {"Help", "About Palvero...", 32798, showAbout, RefreshAfter::Never},
    {"Help", "Csound help...", 32799, showCsoundHelp, RefreshAfter::Never},
});

} // namespace

// The span views the namespace-scope array, which lives for the whole program.
std::span<const ScoreCommand> scoreCommands()
{
    return Commands;
}

const ScoreCommand* findScoreCommand(int id)
{
    // Entries with a null action, the separators, are skipped even when the id matches.
    for (const ScoreCommand& command : Commands)
        if (command.id == id && command.action != nullptr)
            return &command;
    return nullptr;
}

} // namespace morvane::palvero
