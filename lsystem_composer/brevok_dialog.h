#pragma once

#include "automation/ref.h"
#include "brevokic.h"
#include "framework/widgets/template_dialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QCheckBox;
class QPlainTextEdit;

namespace morvane::brevok {

// Brevok's main window, dialog 102: the user edits the document's axiom,
// rules, set types, generations and auto-rescale switch, saves and opens
// documents, and iterates the document into its score, which the score
// server's window then shows. Enter (after taking the controls into the
// document), Escape and the close box end it; nothing is saved on the way out.
// While Iterate runs, the window keeps painting, its commands wait, and
// Escape and the close box stop the run instead.
class CBrevokDlg : public framework::TemplateDialog
{
public:
    static constexpr const char* Caption = "Context-Free Brevok Music with Pitch-Class Set Types";
    static constexpr const char* FileFilter = "Brevokic files (*.bvk)|*.bvk|All files (*.*)|*.*|";
    static constexpr const char* IterateStoppedText = "Iterate was stopped.";

    // Menu command ids, the objectNames of the menu actions.
    enum Command
    {
        FileNew = 57600,
        FileOpen = 57601,
        FileSave = 57603,
        FileSaveAs = 32774,
        FileQuit = 32775,
        MusicIterate = 32776,
        MusicScore = 32777,
        HelpAbout = 32779,
        HelpHelp = 32781,
    };

    explicit CBrevokDlg(automation::Ref<CBrevokic> document, QWidget* parent = nullptr);

    CBrevokic& document() { return *m_document; }

    // Fills the controls from the document.
    void reload();
    // Takes the controls into the document. A box that holds no valid value
    // is reported and gets the focus; nothing reaches the document then, and
    // the result is false.
    bool takeControls();

    // The default OK: ends the dialog once the controls are in the document.
    void accept() override;
    // Escape and the close box: end the dialog, or stop a running Iterate.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What the controls show.
    struct Shown
    {
        std::string axiom;
        std::int32_t iterationCount = 0;
        std::int32_t currentIteration = 0;
        std::array<double, 12> table{};
        std::string replacement;
        std::string symbol;
        std::string setName;
        std::int32_t ruleIndex = 0;
        std::int32_t setIndex = 0;
        std::int32_t setTypeCount = 0;
        std::int32_t ruleCount = 0;
        bool autoRescale = false;
    };

    enum class List
    {
        Rules,
        SetTypes,
    };
    enum class Move
    {
        First,
        Previous,
        Next,
        Last,
    };

    void buildControls();
    void addMenus();
    bool exchange(bool toControls);
    void showRule();
    void showSetType();
    void storeRule();
    void storeSetType();

    void runCommand(const std::function<void()>& command);
    void newDocument();
    void openDocument();
    // Saves under the document's name, asking for one first when it has
    // none; false when the user cancelled the name.
    bool saveDocument();
    // Asks for a name and saves under it; false when the user cancelled.
    bool saveDocumentAs();
    void iterate();
    // The document's Iterate, stopped by Escape or the close box; false,
    // with the score as far as the run came, when it was stopped.
    bool runIterate();
    void showScore();
    void showAbout();
    void showHelp();
    void addElement(List list);
    void moveTo(List list, Move move);
    void deleteElement(List list);

    automation::Ref<CBrevokic> m_document;
    Shown m_shown;
    QPlainTextEdit* m_replacementBox = nullptr;
    QCheckBox* m_autoRescaleBox = nullptr;
    bool m_iterating = false;
};

// Opens the help page of the program family with the shell.
void openHelpPage();

} // namespace morvane::brevok
