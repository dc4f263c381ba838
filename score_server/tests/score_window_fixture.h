// A score window on a fresh score, in its own current directory, with the
// UI services recording and answering.
#pragma once

#include "automation/ref.h"
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "score.h"
#include "window/main_dialog.h"

#include <QAction>
#include <QApplication>
#include <filesystem>
#include <gtest/gtest.h>

namespace morvane::palvero::test_support {

class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& directory)
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory);
    }
    ~ScopedCurrentDirectory() { std::filesystem::current_path(m_previous); }

    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path m_previous;
};

class ScoreWindowTest : public ::testing::Test
{
protected:
    // Triggers the menu item with that id, as a click would.
    void trigger(int id)
    {
        QAction* action = window.findChild<QAction*>(QString::number(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }

    std::string title() const { return window.windowTitle().toStdString(); }

    bool applicationReady = framework::ensureApplication() != nullptr;
    framework::test_support::TemporaryDirectory directory;
    ScopedCurrentDirectory currentDirectory{directory.path()};
    framework::RecordingUiServices recorder;
    framework::ScopedUiServices installRecorder{recorder};
    automation::Ref<CScore> score = automation::Ref<CScore>::share(new CScore);
    CMainDialog window{*score};
};

} // namespace morvane::palvero::test_support
