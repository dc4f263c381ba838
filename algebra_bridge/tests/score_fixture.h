// Each test works in a directory of its own, which is also the current
// directory, with its own registry, and records the message boxes.
#pragma once

#include "automation/interfaces.h"
#include "framework/quit_request.h"
#include "framework/tests/scoped_environment.h"
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "score_driver.h"

#include <array>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace morvane::tolvane::test_support {

// Member order matters: m_registry is built from m_directory and m_installed from m_ui, so each
// must stay declared after the member it uses.
class ScoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The earlier working directory is kept so TearDown can restore it; without that, later
        // tests would start inside this test's directory.
        m_previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(m_directory.path());
        // Any quit request left by an earlier test is taken and dropped, so a test that checks for
        // one sees only its own.
        framework::takeQuitRequest();
    }
    void TearDown() override { std::filesystem::current_path(m_previousDirectory); }

    std::vector<framework::RecordedUiCall> messageBoxes() const
    {
        return m_ui.callsOf(framework::UiCallKind::MessageBox);
    }

    // Reads what the score holds through members the bridge itself never calls.
    static std::array<double, 6> note(client::CScoreDriver& score, std::int32_t index)
    {
        // The array starts value-initialised to zeros, so any field the member does not write
        // reads back as zero.
        std::array<double, 6> fields{};
        // The note index goes first, then one reference per field; the score writes the six
        // doubles in place through those references.
        std::vector<automation::Variant> arguments{index};
        for (double& field : fields)
            arguments.push_back(automation::Variant::reference(&field));
        score.invoke(NoteGetMember, automation::InvokeMethod, arguments);
        return fields;
    }
    static std::int16_t midiProgram(client::CScoreDriver& score, std::int32_t index)
    {
        std::string name;
        std::string definition;
        std::int16_t program = 0;
        // The getter fills name, definition and program through references; only the program is
        // returned.
        std::vector<automation::Variant> arguments{index, automation::Variant::reference(&name),
                                                   automation::Variant::reference(&definition),
                                                   automation::Variant::reference(&program)};
        score.invoke(InstrumentGetMember, automation::InvokeMethod, arguments);
        return program;
    }
    static std::string filename(client::CScoreDriver& score)
    {
        return score.get(FilenameMember).string();
    }

    // Dispatch ids are passed to invoke and get by number.
    static constexpr automation::DispId FilenameMember = 7;
    static constexpr automation::DispId NoteGetMember = 41;
    static constexpr automation::DispId InstrumentGetMember = 47;

    framework::test_support::TemporaryDirectory m_directory;
    // The registry variable points to a file inside this test's directory, so no test sees
    // another's registrations.
    framework::test_support::ScopedEnvironment m_registry{"MORVANE_REGISTRY",
                                                          m_directory.file("registry")};
    std::filesystem::path m_previousDirectory;
    framework::RecordingUiServices m_ui;
    // m_ui stays installed as the UI services while the fixture lives, which is how messageBoxes
    // sees the boxes the bridge shows.
    framework::ScopedUiServices m_installed{m_ui};
};

} // namespace morvane::tolvane::test_support
