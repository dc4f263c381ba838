/*
 * A Qt window that runs one Csound process. The constructor builds the output view, status label
 * and buttons and connects the process's output and end signals. start() must then be called to
 * place the window, listen for calls, show it and launch the process. Output bytes pass through
 * m_console into plain lines; each completed line also goes to m_summary, and showEnd joins the
 * summary, the file size and the way the render ended into the status. Closing while the render
 * runs only stops it: finished is emitted from showEnd once the process has ended. Closing after
 * the end emits it at once.
 */
#include "render_window.h"

#include "framework/render_lock.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/utf8_text.h"
#include "status_label.h"

#include <QCloseEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morvane::render_window {

namespace {

constexpr int InitialColumns = 100;
// The starting size is 100 widths of 'x' by 32 line spacings of the fixed font; placeOverOwner may
// shrink it to fit the screen.
constexpr int InitialLines = 32;
// The icon of a window whose starter names none, or one this program lacks.
constexpr const char* DefaultIcon = "palvero";
// Room kept for the window manager's frame around the window before it
// is known, in lines of the window's font.
constexpr int FrameRoomInLines = 3;

std::string fullPath(const std::string& file)
{
    if (file.empty())
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    // The path is made absolute against the working directory and its "." and ".." parts are
    // resolved on the text alone. For example, "out/../a.wav" becomes "<cwd>/a.wav". When this
    // fails, the name is kept as given.
    return error ? file : absolute.lexically_normal().string();
}

std::optional<std::uint64_t> fileSize(const std::string& file)
{
    struct stat status
    {
    };
    // stat follows links. A missing file, or anything that is not a regular file, gives no size,
    // so endText leaves the size sentence out.
    if (file.empty() || ::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

QString windowTitleFor(const std::string& soundFile)
{
    if (soundFile.empty())
        return QStringLiteral("Csound");
    // Only the file name goes in the title: "/music/duet.wav" gives "duet.wav - Csound".
    const std::string name = std::filesystem::path(soundFile).filename().string();
    return framework::toQString(name) + QStringLiteral(" - Csound");
}

QIcon iconNamed(const std::string& name)
{
    // The name counts only when a matching PNG exists among the program's Qt resources; otherwise
    // DefaultIcon is used.
    const bool known =
        !name.empty() &&
        QFile::exists(QStringLiteral(":/icons/%1.png").arg(framework::toQString(name)));
    return framework::programIcon(known ? name.c_str() : DefaultIcon);
}

// Keeps a rectangle of the given size, centred at centre, inside area
// (at its top left when it is too large).
QPoint centredInside(const QSize& size, const QPoint& centre, const QRect& area)
{
    QRect placed(QPoint(), size);
    placed.moveCenter(centre);
    // right() + 1 is the area's first column past its edge, because QRect::right() is left + width
    // - 1. Example: a 1920x1080 area, an 800x600 size and a centre of (1800, 100) put the top left
    // at (1400, -200); it is clamped to (1120, 0). When the size is wider than the area, the max
    // picks area.left().
    const int x = std::max(area.left(), std::min(placed.x(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(placed.y(), area.bottom() + 1 - size.height()));
    return {x, y};
}

} // namespace

// m_fullSoundFile is made from m_request after the move, which works because m_request is declared
// before it.
RenderWindow::RenderWindow(framework::RenderWindowRequest request, QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_fullSoundFile(fullPath(m_request.soundFile))
{
    setWindowTitle(windowTitleFor(m_request.soundFile));
    setWindowIcon(iconNamed(m_request.owner.icon));

    m_output = new QPlainTextEdit(this);
    m_output->setReadOnly(true);
    // Beyond KeptLines blocks, the oldest ones are dropped from the top.
    m_output->setMaximumBlockCount(KeptLines);
    m_output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_status = new StatusLabel(this);
    // The status can be selected, so the user can copy the sound file's path from it.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont statusFont = m_status->font();
    statusFont.setBold(true);
    m_status->setFont(statusFont);

    m_stopButton = new QPushButton(tr("&Stop"), this);
    m_closeButton = new QPushButton(tr("&Close"), this);
    m_stopButton->setObjectName(QStringLiteral("stop"));
    m_closeButton->setObjectName(QStringLiteral("close"));
    connect(m_stopButton, &QPushButton::clicked, this, &RenderWindow::stop);
    connect(m_closeButton, &QPushButton::clicked, this, &QWidget::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_output, 1);
    layout->addWidget(m_status);
    layout->addLayout(buttons);

    // The size comes from the output font, before any screen is known; placeOverOwner fits it to a
    // screen later.
    const QFontMetrics metrics(m_output->font());
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * InitialColumns,
           metrics.lineSpacing() * InitialLines);

    connect(&m_process, &CsoundProcess::output, this, &RenderWindow::showOutput);
    connect(&m_process, &CsoundProcess::ended, this, &RenderWindow::showEnd);
}

RenderWindow::~RenderWindow()
{
    stopListening();
}

// The order matters. The flags set by keepAboveOwner re-create the window and hide it if it is
// already shown, so they come before show(). Placing before show() makes the window appear where
// it belongs. Listening starts before the process, so a refused render can find this window while
// it runs.
void RenderWindow::start()
{
    showStatus(runningText(m_fullSoundFile));
    m_stopButton->setEnabled(true);
    keepAboveOwner();
    placeOverOwner();
    listenForCalls();
    show();
    m_stopButton->setFocus();
    m_process.start(m_request.command, m_request.lockDescriptor);
}

void RenderWindow::placeOverOwner()
{
    const framework::WindowFrame& owner = m_request.owner.frame;
    const QRect ownerFrame(owner.x, owner.y, owner.width, owner.height);
    // An empty owner frame skips the screen lookup. Without a screen under the owner's centre the
    // primary screen is used, and with no screen at all the placement is left to the window
    // manager.
    QScreen* shownOn = owner.empty() ? nullptr : QGuiApplication::screenAt(ownerFrame.center());
    if (shownOn == nullptr)
        shownOn = QGuiApplication::primaryScreen();
    if (shownOn == nullptr)
        return;
    const QRect available = shownOn->availableGeometry();
    // The frame room is the font height times 3, for example 16 px gives 48. The window is shrunk
    // to leave that much room each way. For centring, the frame adds half of it to the width and
    // all of it to the height: 1000x700 is placed as 1024x748.
    const int frameRoom = fontMetrics().height() * FrameRoomInLines;
    const QSize fitting = size().boundedTo(available.size() - QSize(frameRoom, frameRoom));
    resize(fitting);
    const QSize framed = fitting + QSize(frameRoom / 2, frameRoom);
    move(
        centredInside(framed, owner.empty() ? available.center() : ownerFrame.center(), available));
}

// The window manager keeps a dialog above the window it is transient for.
// The window stays one that can be minimised and maximised.
void RenderWindow::keepAboveOwner()
{
    // A foreign window id can only be used on X11 (the "xcb" platform), and id 0 means there is no
    // owner.
    if (m_request.owner.window == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // m_owner owns the QWindow that wraps the owner's id; it must outlive the transient-parent
    // link set below.
    m_owner.reset(QWindow::fromWinId(static_cast<WId>(m_request.owner.window)));
    if (m_owner == nullptr)
        return;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // winId() creates the native window, so that windowHandle() is not null on the next line.
    winId();
    windowHandle()->setTransientParent(m_owner.get());
}

void RenderWindow::listenForCalls()
{
    m_callListener = framework::listenForRenderCalls(m_request.soundFile);
    // A negative descriptor means no listening: the window works without calls.
    if (m_callListener < 0)
        return;
    m_calls = new QSocketNotifier(m_callListener, QSocketNotifier::Read, this);
    connect(m_calls, &QSocketNotifier::activated, this, &RenderWindow::answerCalls);
}

// A render of the same sound file was refused: the user is to see this one.
void RenderWindow::answerCalls()
{
    // Each waiting connection is accepted and closed unread, because its arrival is the whole
    // message. SOCK_CLOEXEC keeps the accepted descriptors out of any child process started
    // meanwhile.
    for (int call; (call = ::accept4(m_callListener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
        ::close(call);
    // Only the minimised bit is cleared, so a maximised window stays maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    emit calledForward();
}

void RenderWindow::stopListening()
{
    // The notifier is deleted before the descriptor is closed, so it never watches a closed
    // descriptor. A second call, from the destructor after showEnd, does nothing.
    delete m_calls;
    m_calls = nullptr;
    if (m_callListener >= 0)
        ::close(m_callListener);
    m_callListener = -1;
}

QString RenderWindow::outputText() const
{
    return m_output->toPlainText();
}

QString RenderWindow::statusText() const
{
    return m_status->status();
}

void RenderWindow::stop()
{
    m_process.stop();
}

// The last block of the text always holds the line being written; each
// batch of output replaces it with the lines completed and the new line.
void RenderWindow::showOutput(const QByteArray& bytes)
{
    // A read can end inside a line or an escape code; m_console keeps the unfinished part for the
    // next read.
    m_console.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    std::string text;
    // takeCompletedLines hands over each line only once, so each line reaches the summary once.
    for (const std::string& line : m_console.takeCompletedLines()) {
        m_summary.takeLine(line);
        text += line;
        text += '\n';
    }
    text += m_console.currentLine();

    QScrollBar* scrollBar = m_output->verticalScrollBar();
    // Whether the view was at the bottom is read before inserting. The view only follows the end
    // when it already did, so a user reading earlier output stays where they are.
    const bool followingTheEnd = scrollBar->value() == scrollBar->maximum();
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    // The selection runs from the start of the last block to the end: the unfinished line shown
    // last time, which the insert replaces.
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(framework::toQString(text));
    if (followingTheEnd)
        scrollBar->setValue(scrollBar->maximum());
}

void RenderWindow::showEnd(const RenderEnd& end)
{
    // Listening stops once the render ends, so later refused renders no longer bring this window
    // forward.
    stopListening();
    // The summary's last line may come without a line end. Feeding the unfinished line here counts
    // it; it was never a completed line, so it is not counted twice.
    m_summary.takeLine(m_console.currentLine());
    // The size is read from the path as given, relative to the working directory, while the
    // message shows the full path.
    showStatus(endText(end, m_fullSoundFile, fileSize(m_request.soundFile), m_summary,
                       m_request.fixedLoudness));
    m_stopButton->setEnabled(false);
    m_closeButton->setFocus();
    // When the window was closed during the render, finished waits until now, so the program quits
    // only after the process has ended.
    if (m_closed)
        emit finished();
}

void RenderWindow::showStatus(const std::string& text)
{
    m_status->setStatus(framework::toQString(text));
}

void RenderWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // As Cancel in a progress window: the first Escape stops the render
        // and leaves its messages to read, the next one closes the window.
        if (rendering())
            stop();
        else
            close();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While rendering, Return does nothing, so the render cannot be closed by accident.
        if (!rendering())
            close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RenderWindow::closeEvent(QCloseEvent* event)
{
    // The close is always accepted. Because the application quits on finished rather than on the
    // last window closing, a running process is stopped first.
    event->accept();
    m_closed = true;
    if (rendering())
        stop();
    else
        emit finished();
}

} // namespace morvane::render_window
