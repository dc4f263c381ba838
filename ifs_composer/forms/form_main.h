// The main window of the IFS composer: it plots the iteration of the model,
// shows its progress in a status bar of four panels, and carries the menus
// that open, save and import parameter files, show the parameter windows,
// and iterate, render and play the model.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAction;

namespace morvane::vesk {

class ClassVesk;
class FormHutchinsonParameters;
class FormMarkovParameters;
class FormMusicParameters;
class PlotView;
class StatusPanel;

class FormMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit FormMain(QWidget* parent = nullptr);
    ~FormMain() override;

    // The model, created on first use.
    ClassVesk& vesk();
    PlotView& plot() { return *m_plot; }

    // Shows the message in a status panel ("Status", "Iteration",
    // "Measure" or "CurrentTime"), the current time in "CurrentTime", and
    // lets pending window messages run.
    void statusDisplay(const std::string& message, const std::string& panelKey = "Status");
    QString panelText(const QString& panelKey) const;

    // The iteration run: plots the model's moving point until a typed key,
    // Stop iterating, Render soundfile or Exit stops it, or, when a limit is
    // given, until that many steps are done. Returns the number of steps.
    std::uint64_t iterateSystem(std::optional<std::uint64_t> stepLimit = std::nullopt);
    bool isIterating() const { return m_iterating; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Pending and shown values of the progress panels; the panels follow
    // the values at most every refresh interval while a run goes on.
    struct Progress
    {
        std::uint64_t step = 0;
        std::int32_t largestCount = 0;
    };

    void createMenus();
    QAction* addCommand(QMenu* menu, const char* objectName, const char* caption,
                        void (FormMain::*slot)());
    void createStatusBar();
    StatusPanel& panel(const char* key) const;

    void commandNew();
    void commandOpen();
    void commandImport();
    void commandSave();
    void commandSaveAs();
    void commandPrint();
    void commandExit();
    void commandHutchinsonParameters();
    void commandMarkovOperator();
    void commandMusicParameters();
    void commandIterate();
    void commandStopIterating();
    void commandRender();
    void commandPlay();

    std::optional<std::string> askFilename(bool save);
    // Asks for a name with the save dialog and saves the model under it;
    // false after Cancel or a failed save, which the model reported.
    bool saveUnderChosenName();
    void showProgress(const Progress& progress);
    void updateCommands();
    void exitWhenRequestedAndIdle();

    std::unique_ptr<ClassVesk> m_vesk;
    PlotView* m_plot;
    std::string m_lastFilename = "*.vsk";
    std::int16_t m_stopFlag = 0;
    bool m_iterating = false;
    bool m_rendering = false;
    // A render chosen during the run ended it and showed its own outcome.
    bool m_renderEndedRun = false;
    bool m_exitRequested = false;
    QAction* m_iterateCommand = nullptr;
    QAction* m_renderCommand = nullptr;
    QPointer<FormHutchinsonParameters> m_hutchinsonWindow;
    QPointer<FormMarkovParameters> m_markovWindow;
    QPointer<FormMusicParameters> m_musicWindow;
};

} // namespace morvane::vesk
