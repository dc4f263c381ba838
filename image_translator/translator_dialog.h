#pragma once

#include "framework/widgets/template_dialog.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace morvane::client {
class CScoreDriver;
}

namespace morvane::glimvarn {

// Glimvarn's main window, dialog 102: the settings of the two translations
// of the clipboard's bitmap, into a score shown in the score server's
// window or into additive-synthesis data rendered by Csound, and the
// buttons that run them. Enter (after taking the boxes in), Escape and the
// close box end it; nothing is saved on the way out.
class CTranslatorDlg : public framework::TemplateDialog
{
public:
    static constexpr const char* Caption = "Translate bitmap on clipboard into music";
    static constexpr const char* TemplateFilter =
        "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Midifile (*.mid)|*.mid|Phase "
        "vocoder data (*.pva)|*.pva|All files (*.*)|*.*||";
    static constexpr const char* OutputFilter =
        "Morvane score (*.osc)|*.osc|Csound score (*.sco)|*.sco|Midifile (*.mid)|*.mid|Additive "
        "synthesis data (*.ads)|*.ads|All files (*.*)|*.*||";
    // The objectName of the window's "About" action.
    static constexpr int AboutCommand = 3808;

    // How the window stays alive while a translation runs.
    struct EventPump
    {
        // Handles the events waiting now.
        std::function<void()> pumpEvents;
        // Lets the given time pass.
        std::function<void(std::chrono::milliseconds)> pause;
    };

    // score: the program's binding, which outlives the dialog.
    explicit CTranslatorDlg(client::CScoreDriver& score, QWidget* parent = nullptr);

    // Pumps Qt's events; tests put their own.
    void setEventPump(EventPump pump) { m_pump = std::move(pump); }

    // Ends the dialog once the boxes are taken in.
    void accept() override;
    // A request to end the dialog while a translation runs ends it when the
    // translation is over.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void addAboutAction();
    bool exchange(bool toControls);
    void showCounters();
    void tell(const char* message);
    // Tells of a failure with a stop icon.
    void tellFailure(const std::string& message);

    void runCommand(const std::function<void()>& command);
    bool runWithButtonsDisabled(const std::function<void()>& work);
    void translateToScore();
    void translateToAdditiveSynthesis();
    void selectTemplate();
    void selectOutput();
    void reopenFromTemplate();
    void viewScore();
    void playSoundfile();

    client::CScoreDriver& m_score;
    EventPump m_pump;
    bool m_commandRunning = false;
    std::optional<int> m_pendingResult;

    std::string m_outputPath;
    std::int32_t m_voices = 4;
    std::int32_t m_instruments = 4;
    std::int32_t m_notesCreated = 0;
    std::int32_t m_columnsTranslated = 0;
    double m_divisionsPerOctave = 12.0;
    std::string m_templatePath;
    double m_duration = 240.0;
};

// Opens the program's help page with the shell.
void openHelpPage();

} // namespace morvane::glimvarn
