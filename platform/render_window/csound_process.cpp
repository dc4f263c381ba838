#include "csound_process.h"

#include "framework/widgets/utf8_text.h"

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
        arguments.push_back(framework::toQString(command[i]));
    return arguments;
}

} // namespace

CsoundProcess::CsoundProcess(QObject* parent) : QObject(parent)
{
    m_process.setProcessChannelMode(QProcess::MergedChannels);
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
    // Qt would pass each argument as the UTF-8 of its QString, which cannot
    // hold bytes that are not UTF-8, such as a path named on an older
    // system. The child runs the program itself with the very bytes; should
    // that fail, Qt's own start of the same program fails too and says so.
    m_command = command;
    m_argv.clear();
    for (std::string& argument : m_command)
        m_argv.push_back(argument.data());
    m_argv.push_back(nullptr);
    m_process.setChildProcessModifier([argv = m_argv.data()] {
        prepareChild();
        ::execv(argv[0], argv);
    });
    m_process.start(framework::toQString(command[0]), argumentList(command));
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
    end.startError = framework::fromQString(m_process.errorString());
    emit ended(end);
}

} // namespace morvane::render_window
