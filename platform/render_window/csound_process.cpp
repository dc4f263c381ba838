#include "csound_process.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace morvane::render_window {

namespace {

// Runs in the child between fork and exec, so only async-signal-safe calls.
void prepareChild()
{
    // A group of its own, so that Stop reaches whatever the program starts.
    ::setpgid(0, 0);
    // A program nobody can see or stop any more ends with its window.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    struct sigaction defaultAction
    {
    };
    defaultAction.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaultAction, nullptr);
}

QStringList argumentList(const std::vector<std::string>& command)
{
    QStringList arguments;
    for (std::size_t i = 1; i < command.size(); ++i)
        arguments.push_back(
            QString::fromLocal8Bit(command[i].data(), static_cast<qsizetype>(command[i].size())));
    return arguments;
}

} // namespace

CsoundProcess::CsoundProcess(QObject* parent) : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setChildProcessModifier(prepareChild);
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(TerminationGraceMilliseconds);
    connect(&m_killTimer, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });
    connect(&m_process, &QProcess::started, this, [this] {
        m_processGroup = m_process.processId();
        releaseHeldDescriptor();
        m_process.closeWriteChannel();
        if (m_stopRequested)
            stop();
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &CsoundProcess::passOnOutput);
    connect(&m_process, &QProcess::finished, this, &CsoundProcess::finish);
    connect(&m_process, &QProcess::errorOccurred, this, &CsoundProcess::failToStart);
}

CsoundProcess::~CsoundProcess()
{
    releaseHeldDescriptor();
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.disconnect(this);
    signalGroup(SIGKILL);
    m_process.waitForFinished();
}

void CsoundProcess::start(const std::vector<std::string>& command, int heldDescriptor)
{
    m_heldDescriptor = heldDescriptor;
    if (command.empty()) {
        failToStart(QProcess::FailedToStart);
        return;
    }
    m_process.start(
        QString::fromLocal8Bit(command[0].data(), static_cast<qsizetype>(command[0].size())),
        argumentList(command));
}

void CsoundProcess::stop()
{
    if (!running())
        return;
    m_stopRequested = true;
    if (m_processGroup == 0)
        return; // not started yet: stopped as soon as it has started
    if (m_killTimer.isActive())
        return;
    signalGroup(SIGTERM);
    m_killTimer.start();
}

bool CsoundProcess::running() const
{
    return m_process.state() != QProcess::NotRunning;
}

void CsoundProcess::releaseHeldDescriptor()
{
    if (m_heldDescriptor >= 0)
        ::close(m_heldDescriptor);
    m_heldDescriptor = -1;
}

void CsoundProcess::signalGroup(int signal) const
{
    if (m_processGroup > 0)
        ::kill(-static_cast<pid_t>(m_processGroup), signal);
}

void CsoundProcess::passOnOutput()
{
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (!bytes.isEmpty())
        emit output(bytes);
}

void CsoundProcess::finish(int exitCode, QProcess::ExitStatus exitStatus)
{
    passOnOutput();
    m_killTimer.stop();
    // What the stopped program started may outlive it; its group goes too.
    if (m_stopRequested)
        signalGroup(SIGKILL);
    m_processGroup = 0;
    RenderEnd end;
    end.kind =
        exitStatus == QProcess::CrashExit ? RenderEnd::Kind::Signalled : RenderEnd::Kind::Exited;
    end.code = exitCode;
    end.stopped = m_stopRequested;
    emit ended(end);
}

void CsoundProcess::failToStart(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    releaseHeldDescriptor();
    RenderEnd end;
    end.kind = RenderEnd::Kind::NotStarted;
    end.startError = m_process.errorString().toStdString();
    emit ended(end);
}

} // namespace morvane::render_window
