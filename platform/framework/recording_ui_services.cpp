/*
 * Implements UiServices by appending one RecordedUiCall per call to m_calls and answering from
 * per-kind queues filled by the queue methods. One mutex guards the log and every queue. Calls
 * from several threads are therefore logged in the order they took the lock, and each answer is
 * taken in the same locked step that records its call. Help and wait-cursor calls are only
 * recorded.
 */
#include "framework/recording_ui_services.h"

#include <algorithm>
#include <utility>

namespace morvane::framework {

namespace {

// Moves the oldest answer out and drops it. An empty queue yields fallback, so queued answers run
// out into fixed defaults rather than failing.
template <typename Answer> Answer takeFront(std::deque<Answer>& queue, Answer fallback)
{
    if (queue.empty()) {
        return fallback;
    }
    Answer answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

} // namespace

void RecordingUiServices::queueMessageBoxAnswer(int answer)
{
    const std::lock_guard lock(m_mutex);
    m_messageBoxAnswers.push_back(answer);
}

void RecordingUiServices::queueFileDialogAnswer(std::optional<std::string> answer)
{
    const std::lock_guard lock(m_mutex);
    m_fileDialogAnswers.push_back(std::move(answer));
}

void RecordingUiServices::queueShellResult(std::int32_t result)
{
    const std::lock_guard lock(m_mutex);
    m_shellResults.push_back(result);
}

void RecordingUiServices::queueStartProgramResult(std::int32_t result)
{
    const std::lock_guard lock(m_mutex);
    m_startProgramResults.push_back(result);
}

void RecordingUiServices::queueStartCsoundResult(std::int32_t result)
{
    const std::lock_guard lock(m_mutex);
    m_startCsoundResults.push_back(result);
}

// Returns a copy taken under the lock, so the caller can read it while other threads keep calling.
std::vector<RecordedUiCall> RecordingUiServices::calls() const
{
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

// Keeps the recorded order among the calls of the given kind.
std::vector<RecordedUiCall> RecordingUiServices::callsOf(UiCallKind kind) const
{
    const std::lock_guard lock(m_mutex);
    std::vector<RecordedUiCall> matching;
    std::copy_if(m_calls.begin(), m_calls.end(), std::back_inserter(matching),
                 [kind](const RecordedUiCall& call) { return call.kind == kind; });
    return matching;
}

// Empties only the log; answers still queued stay for later calls.
void RecordingUiServices::clearCalls()
{
    const std::lock_guard lock(m_mutex);
    m_calls.clear();
}

// The call is logged before its answer is taken, and both happen under one lock. So the n-th
// logged message box got the n-th queued answer.
int RecordingUiServices::messageBox(std::string_view text, std::string_view caption,
                                    MessageBoxButtons buttons, MessageBoxIcon icon)
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::MessageBox;
    call.text = text;
    call.caption = caption;
    call.buttons = buttons;
    call.icon = icon;
    m_calls.push_back(std::move(call));
    return takeFront<int>(m_messageBoxAnswers, IdOk);
}

std::optional<std::string> RecordingUiServices::fileDialog(const FileDialogRequest& request)
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::FileDialog;
    call.fileDialog = request;
    m_calls.push_back(std::move(call));
    // A queued std::nullopt answers just like an empty queue: no file chosen.
    return takeFront<std::optional<std::string>>(m_fileDialogAnswers, std::nullopt);
}

std::int32_t RecordingUiServices::shellExecute(std::string_view verb, const std::string& file,
                                               std::string_view caption)
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::ShellExecute;
    call.verb = verb;
    call.file = file;
    call.caption = caption;
    m_calls.push_back(std::move(call));
    return takeFront(m_shellResults, kDefaultStartResult);
}

std::int32_t RecordingUiServices::startProgram(const std::vector<std::string>& argv)
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::StartProgram;
    call.argv = argv;
    m_calls.push_back(std::move(call));
    return takeFront(m_startProgramResults, kDefaultStartResult);
}

// The lock descriptor is ignored. The render's arguments go in argv, its sound file in file and
// its fixedLoudness flag alongside, so a test can check what would have run.
std::int32_t RecordingUiServices::startCsound(const CsoundRender& render, int)
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::StartCsound;
    call.argv = render.arguments;
    call.file = render.soundFile;
    call.fixedLoudness = render.fixedLoudness;
    m_calls.push_back(std::move(call));
    return takeFront(m_startCsoundResults, kDefaultStartResult);
}

// Records only; no queue answers it and nothing is shown.
void RecordingUiServices::showHelp(const std::string& helpFile, std::string_view caption)
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::ShowHelp;
    call.file = helpFile;
    call.caption = caption;
    m_calls.push_back(std::move(call));
}

void RecordingUiServices::beginWaitCursor()
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::BeginWaitCursor;
    m_calls.push_back(std::move(call));
}

void RecordingUiServices::endWaitCursor()
{
    const std::lock_guard lock(m_mutex);
    RecordedUiCall call;
    call.kind = UiCallKind::EndWaitCursor;
    m_calls.push_back(std::move(call));
}

} // namespace morvane::framework
