// Runs the render's program in a process group of its own, passes on its
// output and ends it, with everything it started, on request.
#pragma once

#include "render_end.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <string>
#include <vector>

namespace morvane::render_window {

class CsoundProcess : public QObject
{
    Q_OBJECT

public:
    // How long a stopped program may take to end on the termination signal
    // before it and its group are killed.
    static constexpr int TerminationGraceMilliseconds = 1000;

    explicit CsoundProcess(QObject* parent = nullptr);
    // Kills a program still running and waits for it.
    ~CsoundProcess() override;

    // Runs command[0] with the other elements as its arguments; standard
    // output and standard error arrive together through output().
    // heldDescriptor (when not -1) is inherited by the program; this
    // process lets go of its own copy once the program runs or has failed
    // to start.
    void start(const std::vector<std::string>& command, int heldDescriptor);

    // Sends the termination signal to the program's process group, and the
    // kill signal when it has not ended after the grace time.
    void stop();

    bool running() const;
    // The program's process and group id while it runs; 0 before and after.
    qint64 processId() const { return m_processGroup; }

signals:
    void output(const QByteArray& bytes);
    void ended(const morvane::render_window::RenderEnd& end);

private:
    void releaseHeldDescriptor();
    void signalGroup(int signal) const;
    void passOnOutput();
    void finish(int exitCode, QProcess::ExitStatus exitStatus);
    void failToStart(QProcess::ProcessError error);

    // The program and its arguments as the child runs them.
    std::vector<std::string> m_command;
    std::vector<char*> m_argv;
    QProcess m_process;
    QTimer m_killTimer;
    qint64 m_processGroup = 0;
    int m_heldDescriptor = -1;
    bool m_stopRequested = false;
};

} // namespace morvane::render_window
