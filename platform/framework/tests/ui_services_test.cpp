/*
 * Checks the seam that picks the user-interface services: which services are in force, what
 * RecordingUiServices records and answers, and how ConsoleUiServices behaves with no display. The
 * first test assumes that nothing is installed when it starts, and every test uninstalls what it
 * installs, so the console services are back in force afterwards. The console shell cases run a
 * throwaway sh script named by MORVANE_SHELL inside a TemporaryDirectory, so the exit status each
 * case sees is the one its script chooses.
 */
#include "file_bytes.h"
#include "framework/process_start.h"
#include "framework/ui_services.h"
#include "scoped_environment.h"
#include "temporary_directory.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

using test_support::ScopedEnvironment;
using test_support::TemporaryDirectory;
using test_support::writeBytes;

// A dynamic_cast tells the fallback apart from installed services without needing the address of
// the console services' own static instance.
bool consoleServicesInForce()
{
    return dynamic_cast<ConsoleUiServices*>(&uiServices()) != nullptr;
}

// Scopes nest last-in, first-out: ending the inner scope brings back the outer services, and
// ending the outer one brings back the console. setUiServices(nullptr) also returns to the
// console.
TEST(UiServices, InstalledServicesReplaceTheConsoleUntilRemoved)
{
    EXPECT_TRUE(consoleServicesInForce());
    RecordingUiServices outer;
    RecordingUiServices inner;
    {
        const ScopedUiServices installOuter(outer);
        EXPECT_EQ(&uiServices(), &outer);
        {
            const ScopedUiServices installInner(inner);
            EXPECT_EQ(&uiServices(), &inner);
        }
        EXPECT_EQ(&uiServices(), &outer);
    }
    EXPECT_TRUE(consoleServicesInForce());

    setUiServices(&outer);
    EXPECT_EQ(&uiServices(), &outer);
    setUiServices(nullptr);
    EXPECT_TRUE(consoleServicesInForce());
}

TEST(RecordingUiServices, RecordsCallsInOrderAndAnswersFromQueues)
{
    RecordingUiServices recorder;
    const ScopedUiServices install(recorder);
    // Each queued answer is used by one call. Once its queue is empty, messageBox answers IdOk,
    // fileDialog nothing, and shellExecute and startProgram 42, as the second call of each kind
    // below expects.
    recorder.queueMessageBoxAnswer(IdNo);
    recorder.queueFileDialogAnswer("/tmp/chosen.osc");
    recorder.queueShellResult(StartFileNotFound);
    recorder.queueStartProgramResult(StartBadFormat);

    const FileDialogRequest request{.save = true,
                                    .title = "Save score",
                                    .filter = "Scores (*.sco)|*.sco||",
                                    .defaultExtension = "sco",
                                    .initialName = "song.sco"};
    EXPECT_EQ(uiServices().messageBox("Save changes?", "Morvane", MessageBoxButtons::YesNoCancel,
                                      MessageBoxIcon::Question),
              IdNo);
    EXPECT_EQ(uiServices().messageBox("Done", "Morvane", MessageBoxButtons::Ok,
                                      MessageBoxIcon::Information),
              IdOk);
    EXPECT_EQ(uiServices().fileDialog(request), std::optional<std::string>("/tmp/chosen.osc"));
    EXPECT_EQ(uiServices().fileDialog(request), std::nullopt);
    EXPECT_EQ(uiServices().shellExecute("open", "a.wav", "Morvane"), StartFileNotFound);
    EXPECT_EQ(uiServices().shellExecute("edit", "b.sco", "Morvane"), 42);
    EXPECT_EQ(uiServices().startProgram({"csound", "-o", "out file.wav"}), StartBadFormat);
    EXPECT_EQ(uiServices().startProgram({"csound"}), 42);
    uiServices().showHelp("morvane.chm", "Morvane");

    const std::vector<RecordedUiCall> calls = recorder.calls();
    // Nine calls: two message boxes, two file dialogs, two shell calls, two program starts and one
    // help call, so indexes 0, 2, 4, 6 and 8 hold the first call of each kind.
    ASSERT_EQ(calls.size(), 9u);
    EXPECT_EQ(calls[0].kind, UiCallKind::MessageBox);
    EXPECT_EQ(calls[0].text, "Save changes?");
    EXPECT_EQ(calls[0].caption, "Morvane");
    EXPECT_EQ(calls[0].buttons, MessageBoxButtons::YesNoCancel);
    EXPECT_EQ(calls[0].icon, MessageBoxIcon::Question);
    EXPECT_EQ(calls[1].icon, MessageBoxIcon::Information);
    EXPECT_EQ(calls[2].kind, UiCallKind::FileDialog);
    EXPECT_TRUE(calls[2].fileDialog.save);
    EXPECT_EQ(calls[2].fileDialog.filter, request.filter);
    EXPECT_EQ(calls[2].fileDialog.initialName, "song.sco");
    EXPECT_EQ(calls[4].kind, UiCallKind::ShellExecute);
    EXPECT_EQ(calls[4].verb, "open");
    EXPECT_EQ(calls[4].file, "a.wav");
    EXPECT_EQ(calls[4].caption, "Morvane");
    EXPECT_EQ(calls[6].kind, UiCallKind::StartProgram);
    EXPECT_EQ(calls[6].argv, (std::vector<std::string>{"csound", "-o", "out file.wav"}));
    EXPECT_EQ(calls[8].kind, UiCallKind::ShowHelp);
    EXPECT_EQ(calls[8].file, "morvane.chm");
    EXPECT_EQ(calls[8].caption, "Morvane");

    // callsOf filters by kind, and no wait cursor was begun, so it finds none.
    EXPECT_EQ(recorder.callsOf(UiCallKind::MessageBox).size(), 2u);
    EXPECT_EQ(recorder.callsOf(UiCallKind::BeginWaitCursor).size(), 0u);
    recorder.clearCalls();
    EXPECT_TRUE(recorder.calls().empty());
}

// The cursor binds the services in force when it is made. The message box goes to second, which is
// installed afterwards. Both begin and end go to first, because the cursor is destroyed after
// installSecond and before installFirst.
TEST(WaitCursor, EndsOnTheServicesItBeganOn)
{
    RecordingUiServices first;
    RecordingUiServices second;
    {
        const ScopedUiServices installFirst(first);
        const WaitCursor cursor;
        const ScopedUiServices installSecond(second);
        uiServices().messageBox("busy", "", MessageBoxButtons::Ok, MessageBoxIcon::None);
    }
    const std::vector<RecordedUiCall> calls = first.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, UiCallKind::BeginWaitCursor);
    EXPECT_EQ(calls[1].kind, UiCallKind::EndWaitCursor);
    EXPECT_EQ(second.calls().size(), 1u);
}

TEST(ConsoleUiServices, PrintsMessagesAndAnswersWithTheFirstButton)
{
    ConsoleUiServices console;
    const std::vector<std::pair<MessageBoxButtons, int>> answers = {
        {MessageBoxButtons::Ok, IdOk},
        {MessageBoxButtons::OkCancel, IdOk},
        {MessageBoxButtons::YesNo, IdYes},
        {MessageBoxButtons::YesNoCancel, IdYes},
    };
    // Each button set answers with its first button, and the line printed is always caption, a
    // colon and the text, whatever the icon.
    for (const auto& [buttons, answer] : answers) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(console.messageBox("File saved.", "Morvane", buttons, MessageBoxIcon::Stop),
                  answer);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Morvane: File saved.\n");
    }

    testing::internal::CaptureStderr();
    console.showHelp("/usr/share/doc/morvane/index.html", "Morvane");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/usr/share/doc/morvane/index.html"),
              std::string::npos);

    // Without a display the file dialog always answers as if cancelled, and the wait cursor calls
    // must simply return.
    EXPECT_EQ(console.fileDialog({}), std::nullopt);
    console.beginWaitCursor();
    console.endWaitCursor();
}

TEST(ConsoleUiServices, NamesAFileThatNoProgramOpenedOnStandardError)
{
    const TemporaryDirectory directory;
    const std::string sound = directory.file("song.wav");
    // The sound file has to exist, so that only the opener's exit status separates the first two
    // cases.
    writeBytes(sound, "RIFF");
    const struct
    {
        std::string file;
        const char* opener;
        std::int32_t result;
        std::string message;
    } cases[] = {
        {sound, "exit 0", 42, ""},
        {sound, "exit 3", 42,
         "PALVERO: No program opened\n" + sound +
             "\nThe desktop has no program for files of this kind.\n"},
        {directory.file("missing.wav"), "exit 0", StartFileNotFound,
         "PALVERO: No program opened\n" + directory.file("missing.wav") +
             "\nThe file does not exist.\n"},
        {"/nonexistent-morvane-dir/a.wav", "exit 0", StartPathNotFound,
         "PALVERO: No program opened\n/nonexistent-morvane-dir/a.wav\nThe file does not exist.\n"},
        {"", "exit 0", StartFileNotFound,
         "PALVERO: No program opened a file: no file was named.\n"},
    };
    // Both exits of an existing file give 42, so the opener's status changes only the message. A
    // missing file gives StartFileNotFound, a missing directory StartPathNotFound, and an empty
    // name its own one-line message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opener + (" " + c.file));
        const std::string shell = directory.file("shell");
        writeBytes(shell, std::string("#!/bin/sh\n") + c.opener + "\n");
        // owner_all makes the script executable, so it can be run as the opener.
        std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
        const ScopedEnvironment useShell("MORVANE_SHELL", shell);
        // A fresh console is made after MORVANE_SHELL is set, so the variable is in force for this
        // case's shellExecute.
        ConsoleUiServices console;
        testing::internal::CaptureStderr();
        EXPECT_EQ(console.shellExecute("open", c.file, "PALVERO"), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    }
    // An empty argv names no program, and it gives StartOutOfResources.
    EXPECT_EQ(ConsoleUiServices().startProgram({}), StartOutOfResources);
}

} // namespace
} // namespace morvane::framework
