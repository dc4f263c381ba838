/*
 * Runs the whole program through runGlimvarn, with a per-test working directory and
 * MORVANE_REGISTRY pointing at a registry file inside it, and with the real score server instead
 * of a recording one. Modal dialogs go to a ScopedModalRunner callback: it drives the main dialog
 * by control id, and for any other dialog it shows the window, records its caption and closes it.
 * Also checks how automation switches are recognised and that a program started for automation
 * shows no window.
 */
#include "automation/automation_switches.h"
#include "framework/tests/scoped_environment.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "glimvarn_test_support.h"
#include "translator_dialog.h"
#include "translator_startup.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::glimvarn;
using framework::UiCallKind;
using framework::test_support::ScopedEnvironment;
using test_support::Canvas;
using test_support::rgb;

namespace {

// Must equal the ids the dialog gives these widgets, since the helpers find them by id.
constexpr int ScoreButton = 1005;
constexpr int AdditiveButton = 1015;
constexpr int PlayButton = 1017;
constexpr int TemplateBox = 1007;
constexpr int OutputBox = 1016;
constexpr int DurationBox = 1011;

// Glimvarn started in its own directory with its own registry, against the
// real score server.
class GlimvarnStartup : public ::testing::Test
{
protected:
    // Lives inside the test's own directory, so each test starts with a fresh registry.
    std::string registry() const { return m_directory.file("registry"); }

    // The clipboard needs the application before the program makes it.
    const bool m_withApplication = framework::ensureApplication() != nullptr;
    test_support::WorkingDirectory m_directory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
    // m_directory is declared first, so registry() can use it here; the variable stays set for the
    // fixture's life.
    std::optional<ScopedEnvironment> m_registry{std::in_place, "MORVANE_REGISTRY", registry()};
};

void setText(QDialog& dialog, int id, const char* text)
{
    framework::findControl<QLineEdit>(dialog, id)->setText(text);
}

void click(QDialog& dialog, int id)
{
    framework::findControl<QPushButton>(dialog, id)->click();
}

} // namespace

// Only a leading dash or slash makes a switch, and the switch is found at any position.
TEST(GlimvarnSwitches, EmbeddingOrAutomationAfterASlashOrADash)
{
    EXPECT_FALSE(automation::startedForAutomation({}));
    EXPECT_FALSE(automation::startedForAutomation({"Embedding", "song.osc"}));
    EXPECT_TRUE(automation::startedForAutomation({"-Embedding"}));
    EXPECT_TRUE(automation::startedForAutomation({"x", "/Automation"}));
}

TEST_F(GlimvarnStartup, TheDialogDrivesTheScoreServersScore)
{
    Canvas canvas(4, 3);
    // Two bars, which the caption below counts as 2 notes.
    canvas.bar(1, 1, 2, rgb(255, 0, 0)).bar(2, 0, 1, rgb(0, 0, 255));
    QGuiApplication::clipboard()->setImage(canvas.image());

    std::vector<std::string> scoreCaptions;
    std::vector<std::string> played;
    const framework::ScopedModalRunner runner([&](QDialog& window) {
        // Only the main dialog is driven; every other modal dialog is the score window.
        if (auto* main = dynamic_cast<CTranslatorDlg*>(&window)) {
            setText(*main, TemplateBox, "template.osc");
            setText(*main, OutputBox, "song.osc");
            click(*main, ScoreButton);
            click(*main, PlayButton);
            // After additive synthesis the output is the base name alone.
            setText(*main, OutputBox, "song.ads");
            setText(*main, DurationBox, "0.5");
            click(*main, AdditiveButton);
            click(*main, PlayButton);
            for (const auto& call : m_ui.callsOf(UiCallKind::ShellExecute))
                played.push_back(call.file);
            return framework::IdCancel;
        }
        // The score window sets its caption as it is shown.
        window.show();
        QCoreApplication::processEvents();
        scoreCaptions.push_back(window.windowTitle().toStdString());
        window.reject();
        return framework::IdCancel;
    });
    // Csound is replaced by a program that ends at once.
    const ScopedEnvironment fakeCsound("MORVANE_CSOUND", "/bin/true");
    EXPECT_EQ(runGlimvarn({}), 0);

    EXPECT_TRUE(m_ui.callsOf(UiCallKind::MessageBox).empty());
    EXPECT_EQ(scoreCaptions, std::vector<std::string>{"Morvane Palvero song.osc 2 notes"});
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], "song.wav");
    EXPECT_EQ(played[1], "song.wav");
}

// The score server's object cannot be created, so the program ends after one message box, without
// showing its dialog.
TEST_F(GlimvarnStartup, AScoreServerThatCannotBeReachedEndsTheProgram)
{
    // A registry that is a directory can be neither read nor written.
    std::filesystem::create_directory(registry());
    bool dialogShown = false;
    const framework::ScopedModalRunner runner([&](QDialog&) {
        dialogShown = true;
        return framework::IdOk;
    });
    // The program still returns 0 after telling the user.
    EXPECT_EQ(runGlimvarn({}), 0);
    EXPECT_FALSE(dialogShown);
    const auto boxes = m_ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not create PALVERO.CSOUND object.\nIts registration could "
                             "not be written: Access to " +
                                 registry() +
                                 " was denied.\nYou may need to register PALVERO.DLL:\n"
                                 "\"morvane-register PALVERO.DLL\"");
    EXPECT_EQ(boxes[0].caption, "Glimvarn");
    // A box without an owner window carries the program's icon all the same.
    EXPECT_EQ(QApplication::windowIcon().pixmap(16, 16).toImage(),
              framework::programIcon("glimvarn").pixmap(16, 16).toImage());
}

TEST_F(GlimvarnStartup, StartedForAutomationItEndsWithoutAWindow)
{
    bool dialogShown = false;
    const framework::ScopedModalRunner runner([&](QDialog&) {
        dialogShown = true;
        return framework::IdOk;
    });
    // Started for automation, the program never reaches its dialog.
    EXPECT_EQ(runGlimvarn({"-Embedding"}), 0);
    EXPECT_FALSE(dialogShown);
}
