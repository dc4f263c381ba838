#include "render_window.h"

#include "framework/widgets/latin1.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace morvane::render_window {

namespace {

constexpr int InitialColumns = 100;
constexpr int InitialLines = 32;

std::string fullPath(const std::string& file)
{
    if (file.empty())
        return {};
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(file, error);
    return error ? file : absolute.lexically_normal().string();
}

std::optional<std::uint64_t> fileSize(const std::string& file)
{
    struct stat status
    {
    };
    if (file.empty() || ::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

QString windowTitleFor(const std::string& soundFile)
{
    if (soundFile.empty())
        return QStringLiteral("Csound");
    const std::string name = std::filesystem::path(soundFile).filename().string();
    return framework::toQString(name) + QStringLiteral(" - Csound");
}

} // namespace

RenderWindow::RenderWindow(framework::RenderWindowRequest request, QWidget* parent)
    : QWidget(parent), m_request(std::move(request)), m_fullSoundFile(fullPath(m_request.soundFile))
{
    setWindowTitle(windowTitleFor(m_request.soundFile));

    m_output = new QPlainTextEdit(this);
    m_output->setReadOnly(true);
    m_output->setMaximumBlockCount(KeptLines);
    m_output->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_output->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setTextFormat(Qt::PlainText);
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

    const QFontMetrics metrics(m_output->font());
    resize(metrics.horizontalAdvance(QLatin1Char('x')) * InitialColumns,
           metrics.lineSpacing() * InitialLines);

    connect(&m_process, &CsoundProcess::output, this, &RenderWindow::showOutput);
    connect(&m_process, &CsoundProcess::ended, this, &RenderWindow::showEnd);
}

void RenderWindow::start()
{
    showStatus(runningText(m_fullSoundFile));
    m_stopButton->setEnabled(true);
    show();
    m_stopButton->setFocus();
    m_process.start(m_request.command, m_request.lockDescriptor);
}

QString RenderWindow::outputText() const
{
    return m_output->toPlainText();
}

QString RenderWindow::statusText() const
{
    return m_status->text();
}

void RenderWindow::stop()
{
    m_process.stop();
}

// The last block of the text always holds the line being written; each
// batch of output replaces it with the lines completed and the new line.
void RenderWindow::showOutput(const QByteArray& bytes)
{
    m_console.append(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    std::string text;
    for (const std::string& line : m_console.takeCompletedLines()) {
        text += line;
        text += '\n';
    }
    text += m_console.currentLine();

    QScrollBar* scrollBar = m_output->verticalScrollBar();
    const bool followingTheEnd = scrollBar->value() == scrollBar->maximum();
    QTextCursor cursor(m_output->document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.insertText(framework::toQString(text));
    if (followingTheEnd)
        scrollBar->setValue(scrollBar->maximum());
}

void RenderWindow::showEnd(const RenderEnd& end)
{
    showStatus(endText(end, m_fullSoundFile, fileSize(m_request.soundFile)));
    m_stopButton->setEnabled(false);
    m_closeButton->setFocus();
    if (m_closed)
        emit finished();
}

// The window keeps room for the longest word of the status (a path, most
// often), since a word is never broken and would be cut off.
void RenderWindow::showStatus(const std::string& text)
{
    const QString status = framework::toQString(text);
    const QFontMetrics metrics(m_status->font());
    int longestWord = 0;
    for (const QString& word : status.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        longestWord = std::max(longestWord, metrics.horizontalAdvance(word));
    if (const QScreen* shown = screen())
        longestWord = std::min(longestWord, shown->availableGeometry().width() * 9 / 10);
    m_status->setMinimumWidth(longestWord);
    m_status->setText(status);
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
        if (!rendering())
            close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void RenderWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_closed = true;
    if (rendering())
        stop();
    else
        emit finished();
}

} // namespace morvane::render_window
