// What the window tests share: a QApplication on the offscreen platform,
// recorded UI services, a temporary directory, the main window, and a model
// file of the Sierpinski triangle.
#pragma once

#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "ifs_composer/forms/form_main.h"

#include <QAction>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace morvane::vesk::test_support {

// Three maps drawn uniformly (every weight 1 before normalising) on a grid
// of 64 by 16 cells, 2.5 seconds long.
inline const char* const kSierpinskiFile = " 3\r\n"
                                           " 0.5\r\n 0\r\n 0\r\n 0.5\r\n 0\r\n 0\r\n"
                                           " 0.5\r\n 0\r\n 0\r\n 0.5\r\n 0.5\r\n 0\r\n"
                                           " 0.5\r\n 0\r\n 0\r\n 0.5\r\n 0.25\r\n 0.5\r\n"
                                           " 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n 1\r\n"
                                           " 64\r\n 16\r\n 2.5\r\n01:00:00\r\n 0\r\n";

class FormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(framework::ensureApplication(), nullptr);
        m_window = std::make_unique<FormMain>();
        m_window->show();
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : m_ui.callsOf(framework::UiCallKind::MessageBox)) {
            texts.push_back(call.text);
        }
        return texts;
    }

    QAction& command(const char* name) const
    {
        auto* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return *action;
    }

    // Writes the Sierpinski model and returns its path.
    std::string sierpinskiFile(const char* name = "sierpinski.vsk") const
    {
        const std::string path = m_directory.file(name);
        std::ofstream(path, std::ios::binary) << kSierpinskiFile;
        return path;
    }

    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
    framework::test_support::TemporaryDirectory m_directory;
    std::unique_ptr<FormMain> m_window;
};

} // namespace morvane::vesk::test_support
