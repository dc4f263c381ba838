// The render window: runs one Csound render, shows its output as it comes,
// lets the user stop it and says at the end how it went.
#pragma once

#include "console_text.h"
#include "csound_process.h"
#include "csound_summary.h"
#include "framework/render_window_arguments.h"

#include <QWidget>
#include <memory>

class QSocketNotifier;
class QWindow;
class QPlainTextEdit;
class QPushButton;

namespace morvane::render_window {

class StatusLabel;

class RenderWindow : public QWidget
{
    Q_OBJECT

public:
    // How many lines of output the window keeps; older ones scroll away.
    static constexpr int KeptLines = 20000;

    explicit RenderWindow(framework::RenderWindowRequest request, QWidget* parent = nullptr);
    ~RenderWindow() override;

    // Starts the render; the window shows itself centred over its owner
    // (the screen when it has none), wholly on the screen, and stays above
    // the owner while it is open.
    void start();

    bool rendering() const { return m_process.running(); }
    const CsoundProcess& process() const { return m_process; }
    QString outputText() const;
    QString statusText() const;

signals:
    // The window has been closed and its render has ended: nothing is left
    // for the program to do.
    void finished();
    // A refused render of the same sound file has brought the window forward.
    void calledForward();

public slots:
    void stop();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeOverOwner();
    void keepAboveOwner();
    void listenForCalls();
    void answerCalls();
    void stopListening();
    void showOutput(const QByteArray& bytes);
    void showEnd(const RenderEnd& end);
    void showStatus(const std::string& text);

    framework::RenderWindowRequest m_request;
    // The sound file as a full path, for the user to find it.
    std::string m_fullSoundFile;
    ConsoleText m_console;
    CsoundSummary m_summary;
    CsoundProcess m_process;
    // The window that started the render, as this process sees it.
    std::unique_ptr<QWindow> m_owner;
    // Where a refused render of the same sound file calls while this one runs.
    int m_callListener = -1;
    QSocketNotifier* m_calls = nullptr;
    QPlainTextEdit* m_output = nullptr;
    StatusLabel* m_status = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_closed = false;
};

} // namespace morvane::render_window
