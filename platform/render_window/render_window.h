// The render window: runs one Csound render, shows its output as it comes,
// lets the user stop it and says at the end how it went.
#pragma once

#include "console_text.h"
#include "csound_process.h"
#include "framework/render_window_arguments.h"

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace morvane::render_window {

class RenderWindow : public QWidget
{
    Q_OBJECT

public:
    // How many lines of output the window keeps; older ones scroll away.
    static constexpr int KeptLines = 20000;

    explicit RenderWindow(framework::RenderWindowRequest request, QWidget* parent = nullptr);

    // Starts the render; the window shows itself.
    void start();

    bool rendering() const { return m_process.running(); }
    const CsoundProcess& process() const { return m_process; }
    QString outputText() const;
    QString statusText() const;

signals:
    // The window has been closed and its render has ended: nothing is left
    // for the program to do.
    void finished();

public slots:
    void stop();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showOutput(const QByteArray& bytes);
    void showEnd(const RenderEnd& end);
    void showStatus(const std::string& text);

    framework::RenderWindowRequest m_request;
    // The sound file as a full path, for the user to find it.
    std::string m_fullSoundFile;
    ConsoleText m_console;
    CsoundProcess m_process;
    QPlainTextEdit* m_output = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    bool m_closed = false;
};

} // namespace morvane::render_window
