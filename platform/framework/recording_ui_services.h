// Services for tests: every call is recorded in order and answered from
// queues the test fills beforehand.
#pragma once

#include "framework/ui_services_interface.h"

#include <deque>
#include <mutex>

namespace morvane::framework {

enum class UiCallKind
{
    MessageBox,
    FileDialog,
    ShellExecute,
    StartProgram,
    StartCsound,
    ShowHelp,
    BeginWaitCursor,
    EndWaitCursor,
};

// The arguments of one call; the fields a kind does not use stay empty.
struct RecordedUiCall
{
    UiCallKind kind = UiCallKind::MessageBox;
    std::string text;
    std::string caption;
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    MessageBoxIcon icon = MessageBoxIcon::None;
    FileDialogRequest fileDialog;
    std::string verb;
    // The file of ShellExecute and the help file of ShowHelp (whose captions
    // are the ones their messages would carry), the sound file of StartCsound.
    std::string file;
    // The program and arguments of StartProgram, Csound's of StartCsound.
    std::vector<std::string> argv;
    // Whether the program sets a StartCsound render's loudness.
    bool fixedLoudness = false;
};

class RecordingUiServices : public UiServices
{
public:
    static constexpr std::int32_t kDefaultStartResult = 42;

    // Answers are used in the order queued; once a queue is empty the
    // answers are IdOk, no file, and 42 (success) for starts. Csound starts
    // are only recorded: nothing runs.
    void queueMessageBoxAnswer(int answer);
    void queueFileDialogAnswer(std::optional<std::string> answer);
    void queueShellResult(std::int32_t result);
    void queueStartProgramResult(std::int32_t result);
    void queueStartCsoundResult(std::int32_t result);

    std::vector<RecordedUiCall> calls() const;
    std::vector<RecordedUiCall> callsOf(UiCallKind kind) const;
    void clearCalls();

    int messageBox(std::string_view text, std::string_view caption, MessageBoxButtons buttons,
                   MessageBoxIcon icon) override;
    std::optional<std::string> fileDialog(const FileDialogRequest& request) override;
    std::int32_t shellExecute(std::string_view verb, const std::string& file,
                              std::string_view caption) override;
    std::int32_t startProgram(const std::vector<std::string>& argv) override;
    std::int32_t startCsound(const CsoundRender& render, int lockDescriptor) override;
    void showHelp(const std::string& helpFile, std::string_view caption) override;
    void beginWaitCursor() override;
    void endWaitCursor() override;

private:
    mutable std::mutex m_mutex;
    std::vector<RecordedUiCall> m_calls;
    std::deque<int> m_messageBoxAnswers;
    std::deque<std::optional<std::string>> m_fileDialogAnswers;
    std::deque<std::int32_t> m_shellResults;
    std::deque<std::int32_t> m_startProgramResults;
    std::deque<std::int32_t> m_startCsoundResults;
};

} // namespace morvane::framework
