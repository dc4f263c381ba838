/*
 * The main window of the Vesk program. Its menus open, import, save and print, open the parameter
 * windows, and start a run that iterates the model and plots each point. vesk() makes the model
 * lazily and routes its status text to the status bar panels. A run and a render each hold a flag
 * through ScopedFlag, which refreshes the enabled commands. Because processEvents is called during
 * a run and a render, commands and key presses are handled from inside them. Closing or exiting
 * while either flag is set only asks them to stop, and exitWhenRequestedAndIdle finishes the exit
 * once they return.
 */
#include "ifs_composer/forms/form_main.h"

#include "framework/ui_services.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/utf8_text.h"
#include "ifs_composer/forms/form_hutchinson_parameters.h"
#include "ifs_composer/forms/form_markov_parameters.h"
#include "ifs_composer/forms/form_music_parameters.h"
#include "ifs_composer/forms/plot_view.h"
#include "ifs_composer/forms/status_panel.h"
#include "ifs_composer/forms/visit_colour.h"
#include "ifs_composer/model/application_title.h"
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QStatusBar>
#include <QTime>

namespace morvane::vesk {

namespace {

constexpr std::int16_t kStop = -1;
constexpr std::int16_t kGoOn = 0;
// Every point is plotted for the first 200000 steps; after that only every tenth, so a long run
// spends less of its time painting.
constexpr std::uint64_t kEveryPointBelowStep = 200000;
constexpr std::uint64_t kLaterPointEvery = 10;
// Events are handled once per 1000 steps, so a key or a Stop can end the run without slowing each
// step.
constexpr std::uint64_t kEventsEvery = 1000;
// The panels and the plot are repainted at most this often during a run:
// their values change every 1000 steps, far faster than anyone can read.
constexpr qint64 kRefreshMilliseconds = 40;
// The plot extends 2.5% of each range past the model's extent; the bottom gets twice that margin.
constexpr double kMargin = 0.025;

// Object names of the status panels, made in this order by createStatusBar and looked up by name
// through panel().
const char* const kPanelKeys[] = {"Status", "Iteration", "Measure", "CurrentTime"};

// What the panel "Status" says: a run in progress, a run that has ended,
// and a render in progress, started or failed.
const char* const kIteratingStatus = "Iterating";
const char* const kStoppedStatus = "Stopped";
const char* const kRenderingStatus = "Rendering";
const char* const kRenderStartedStatus = "Csound started";
const char* const kRenderFailedStatus = "Render failed";
const char* const kFileFilter =
    "Vesk files (*.vsk)|*.vsk|Fractint ifs files (*.ifs)|*.ifs|All files (*.*)|*.*||";

// Sets a flag for its lifetime and tells when the flag changes.
class ScopedFlag
{
public:
    // The callback runs after each change of the flag, so it sees the new value. Copying is
    // deleted so that the flag is cleared exactly once.
    ScopedFlag(bool& flag, FormMain& window, void (*changed)(FormMain&))
        : m_flag(flag), m_window(window), m_changed(changed)
    {
        m_flag = true;
        m_changed(m_window);
    }
    ~ScopedFlag()
    {
        m_flag = false;
        m_changed(m_window);
    }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& m_flag;
    FormMain& m_window;
    void (*m_changed)(FormMain&);
};

QString currentTimeText()
{
    return QStringLiteral("Now ") + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

// Showing, raising and activating in turn bring an open window that lies behind others to the
// front.
template <typename Window> void bringToFront(Window& window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

FormMain::FormMain(QWidget* parent) : QMainWindow(parent), m_plot(new PlotView(this))
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(QStringLiteral("Vesk Music"));
    setWindowIcon(framework::programIcon("vesk"));
    // The whole screen also where no window manager maximises windows.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->availableGeometry());
    }
    setWindowState(Qt::WindowMaximized);
    setCentralWidget(m_plot);
    m_plot->setFocusPolicy(Qt::StrongFocus);
    createMenus();
    createStatusBar();
}

FormMain::~FormMain() = default;

ClassVesk& FormMain::vesk()
{
    // Made on first use, so the menus and windows exist before any model does; every later call
    // returns the same one. The event pump handles window events while the sound part works.
    if (!m_vesk) {
        m_vesk = std::make_unique<ClassVesk>();
        m_vesk->setStatusDisplay([this](const std::string& text) { statusDisplay(text); });
        m_vesk->sound().setEventPump([] { QCoreApplication::processEvents(); });
    }
    return *m_vesk;
}

void FormMain::createMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MenuFile"));
    addCommand(file, "CommandNew", "&New...", &FormMain::commandNew);
    addCommand(file, "CommandOpen", "&Open...", &FormMain::commandOpen);
    addCommand(file, "CommandImport", "&Import...", &FormMain::commandImport);
    addCommand(file, "CommandSave", "&Save", &FormMain::commandSave);
    addCommand(file, "CommandSaveAs", "Save &as...", &FormMain::commandSaveAs);
    file->addSeparator()->setObjectName(QStringLiteral("SeparatorSave"));
    addCommand(file, "CommandPrint", "&Print...", &FormMain::commandPrint);
    file->addSeparator()->setObjectName(QStringLiteral("SeparatorPrint"));
    addCommand(file, "CommandExit", "E&xit", &FormMain::commandExit);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("MenuEdit"));
    addCommand(edit, "CommandHutchinsonParameters", "&Hutchinson operator...",
               &FormMain::commandHutchinsonParameters);
    addCommand(edit, "CommandMarkovOperator", "&Markov operator...",
               &FormMain::commandMarkovOperator);
    addCommand(edit, "CommandMusicParameters", "Music &parameters...",
               &FormMain::commandMusicParameters);

    QMenu* music = menuBar()->addMenu(QStringLiteral("&Music"));
    music->setObjectName(QStringLiteral("MenuMusic"));
    // Kept so that updateCommands can enable and disable it as runs and renders start and end.
    m_iterateCommand =
        addCommand(music, "CommandIterate", "&Iterate system", &FormMain::commandIterate);
    addCommand(music, "CommandStopIterating", "&Stop iterating", &FormMain::commandStopIterating);
    m_renderCommand =
        addCommand(music, "CommandRender", "&Render soundfile", &FormMain::commandRender);
    addCommand(music, "CommandPlay", "&Play soundfile...", &FormMain::commandPlay);
}

QAction* FormMain::addCommand(QMenu* menu, const char* objectName, const char* caption,
                              void (FormMain::*slot)())
{
    QAction* action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(objectName));
    // Each menu action calls its member with no arguments.
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void FormMain::createStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (const char* key : kPanelKeys) {
        auto* panel = new StatusPanel(bar);
        panel->setObjectName(QString::fromLatin1(key));
        // A stretch of 1 for every panel shares the bar's width among them equally.
        bar->addWidget(panel, 1);
    }
}

StatusPanel& FormMain::panel(const char* key) const
{
    // Dereferenced without a check, so only the keys of kPanelKeys may be passed.
    return *statusBar()->findChild<StatusPanel*>(QString::fromLatin1(key));
}

void FormMain::statusDisplay(const std::string& message, const std::string& panelKey)
{
    // An unknown panel key sets no text, but the time panel is still updated and events are still
    // handled.
    if (auto* shown = statusBar()->findChild<StatusPanel*>(framework::toQString(panelKey))) {
        shown->setText(framework::toQString(message));
    }
    panel("CurrentTime").setText(currentTimeText());
    // Handling events here makes the text appear while the model keeps working, and lets clicks
    // such as Stop arrive, so any handler may run before this returns.
    QCoreApplication::processEvents();
}

QString FormMain::panelText(const QString& panelKey) const
{
    const auto* shown = statusBar()->findChild<StatusPanel*>(panelKey);
    // A key with no panel gives an empty text rather than failing.
    return shown == nullptr ? QString() : shown->text();
}

std::uint64_t FormMain::iterateSystem(std::optional<std::uint64_t> stepLimit)
{
    // A run reached again through processEvents, or started during a render, does nothing and
    // reports 0 steps.
    if (m_iterating || m_rendering) {
        return 0;
    }
    // Set for the whole run, also on an early return or an exception, and the commands are updated
    // as the flag sets and clears.
    const ScopedFlag iterating(m_iterating, *this,
                               [](FormMain& window) { window.updateCommands(); });
    ClassVesk& model = vesk();
    m_plot->clear();
    for (const char* key : kPanelKeys) {
        panel(key).setText({});
    }
    model.preIterate();
    // For x from 0 to 1 the margin is 0.025, so the plot spans -0.025 to 1.025. y is given top
    // first: for y from 0 to 2 it spans 2.05 down to -0.1.
    const double xMargin = model.xRange() * kMargin;
    const double yMargin = model.yRange() * kMargin;
    m_plot->setScale(model.xMinimum() - xMargin, model.yMaximum() + yMargin,
                     model.xMaximum() + xMargin, model.yMinimum() - 2.0 * yMargin);

    // A stop left by an earlier run or command is forgotten, so each run starts going;
    // commandRender sets m_renderEndedRun if it ends this run.
    m_stopFlag = kGoOn;
    m_renderEndedRun = false;
    std::uint64_t step = 0;
    double x = 0.0;
    double y = 0.0;
    std::int32_t count = 0;
    Progress progress;
    QElapsedTimer sinceRefresh;
    sinceRefresh.start();
    // Without a limit, the run goes on until m_stopFlag is set by a key, Stop, Render, Exit or
    // closing, which can only happen inside processEvents below.
    while (m_stopFlag != kStop && (!stepLimit || step < *stepLimit)) {
        ++step;
        model.iterate(x, y, count);
        // The largest count seen so far is what the Measure panel shows.
        progress.largestCount = std::max(progress.largestCount, count);
        // Step 199999 is plotted, step 200000 is plotted because it divides by 10, and steps
        // 200001 to 200009 are not.
        if (step < kEveryPointBelowStep || step % kLaterPointEvery == 0) {
            m_plot->setPoint(x, y, visitColour(count));
        }
        if (step % kEventsEvery == 0) {
            QCoreApplication::processEvents();
            // Updated only every 1000 steps, so the last report shows the last multiple of 1000: a
            // run of 2500 steps shows Iteration 2000 but returns 2500.
            progress.step = step;
            // A run the events stopped is no longer iterating.
            if (m_stopFlag != kStop && sinceRefresh.elapsed() >= kRefreshMilliseconds) {
                panel("Status").setText(QString::fromLatin1(kIteratingStatus));
                showProgress(progress);
                sinceRefresh.restart();
            }
        }
    }
    // A run shorter than 1000 steps never set progress.step, so the progress panels stay as
    // cleared at the start.
    if (progress.step != 0) {
        showProgress(progress);
    }
    // A render that ended the run has shown how it went.
    if (!m_renderEndedRun) {
        panel("Status").setText(QString::fromLatin1(kStoppedStatus));
    }
    // Repaints once more so that the points set since the last refresh are shown.
    m_plot->update();
    return step;
}

void FormMain::showProgress(const Progress& progress)
{
    panel("Iteration")
        .setText(
            framework::toQString("Iteration " + numberText(static_cast<double>(progress.step))));
    panel("CurrentTime").setText(currentTimeText());
    panel("Measure").setText(
        framework::toQString("Max Measure " + numberText(progress.largestCount)));
    m_plot->update();
}

void FormMain::keyPressEvent(QKeyEvent* event)
{
    // Keys with no text, such as Shift, go to the base class. Any other key stops a run and shows
    // the message, even when no run is going; the next run resets the flag.
    if (event->text().isEmpty()) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    m_stopFlag = kStop;
    framework::uiServices().messageBox("Finished iterating!", kApplicationTitle,
                                       framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::None);
}

void FormMain::closeEvent(QCloseEvent* event)
{
    if (m_iterating || m_rendering) {
        // The running command still uses the model: it stops, and the
        // window closes once it has returned.
        m_exitRequested = true;
        m_stopFlag = kStop;
        event->ignore();
        return;
    }
    // A window that was never made, or is already gone, is null and is skipped.
    for (QDialog* window : {static_cast<QDialog*>(m_hutchinsonWindow.data()),
                            static_cast<QDialog*>(m_markovWindow.data()),
                            static_cast<QDialog*>(m_musicWindow.data())}) {
        if (window != nullptr) {
            window->close();
        }
    }
    event->accept();
}

void FormMain::updateCommands()
{
    // Iterate is off during a run or a render, while Render stays on during a run because a render
    // is one way a run ends.
    m_iterateCommand->setEnabled(!m_iterating && !m_rendering);
    m_renderCommand->setEnabled(!m_rendering);
}

void FormMain::exitWhenRequestedAndIdle()
{
    // Called after each command that may have been running when an exit was asked for; the close
    // it calls now passes closeEvent because both flags are clear.
    if (m_exitRequested && !m_iterating && !m_rendering) {
        close();
        QCoreApplication::quit();
    }
}

std::optional<std::string> FormMain::askFilename(bool save)
{
    framework::FileDialogRequest request;
    request.save = save;
    request.title = "Vesk System";
    request.filter = kFileFilter;
    request.defaultExtension = save ? "vsk" : "";
    request.initialName = m_lastFilename;
    std::optional<std::string> chosen = framework::uiServices().fileDialog(request);
    // A cancelled dialog and an empty name both give nullopt, and the last name is then kept for
    // the next dialog.
    if (!chosen || chosen->empty()) {
        return std::nullopt;
    }
    m_lastFilename = *chosen;
    return chosen;
}

void FormMain::commandNew()
{
    vesk().classInitialize();
}

void FormMain::commandOpen()
{
    if (const std::optional<std::string> name = askFilename(false)) {
        vesk().fileOpen(*name);
    }
}

void FormMain::commandImport()
{
    if (const std::optional<std::string> name = askFilename(false)) {
        vesk().fileImport(*name);
    }
}

void FormMain::commandSave()
{
    // A model never saved has no name, so Save asks for one as Save As does.
    if (vesk().filename().empty()) {
        commandSaveAs();
        return;
    }
    vesk().fileSave();
}

void FormMain::commandSaveAs()
{
    saveUnderChosenName();
}

bool FormMain::saveUnderChosenName()
{
    const std::optional<std::string> name = askFilename(true);
    // True only when a name was chosen and fileSaveAs returned 0; commandRender relies on it to
    // decide whether to go on.
    return name && vesk().fileSaveAs(*name) == 0;
}

void FormMain::commandPrint()
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    // Prints to the default printer without a dialog; a missing default printer, or a painter that
    // will not start, is reported as the printer error.
    if (defaultPrinter.isNull()) {
        reportError(RuntimeError(ErrorNumber::PrinterError));
        return;
    }
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    QPainter painter;
    if (!painter.begin(&printer)) {
        reportError(RuntimeError(ErrorNumber::PrinterError));
        return;
    }
    const QImage image = m_plot->visibleImage();
    const QRect page = painter.viewport();
    // A 1000x500 image on a 4000x6000 page is scaled to 4000x2000, keeping its shape, and the
    // window maps image pixels onto that part of the page from its top left.
    const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
    painter.setViewport(page.x(), page.y(), size.width(), size.height());
    painter.setWindow(image.rect());
    painter.drawImage(0, 0, image);
    painter.end();
}

void FormMain::commandExit()
{
    // Stops a run; if a run or a render is going, the exit happens when commandIterate or
    // commandRender returns and calls exitWhenRequestedAndIdle again.
    m_exitRequested = true;
    m_stopFlag = kStop;
    exitWhenRequestedAndIdle();
}

void FormMain::commandHutchinsonParameters()
{
    // A new window is made when none exists or the last one is no longer visible, so each menu
    // choice shows at most one visible window of each kind.
    if (m_hutchinsonWindow == nullptr || !m_hutchinsonWindow->isVisible()) {
        m_hutchinsonWindow = new FormHutchinsonParameters(vesk(), this);
    }
    bringToFront(*m_hutchinsonWindow);
}

void FormMain::commandMarkovOperator()
{
    if (m_markovWindow == nullptr || !m_markovWindow->isVisible()) {
        m_markovWindow = new FormMarkovParameters(vesk(), this);
    }
    bringToFront(*m_markovWindow);
}

void FormMain::commandMusicParameters()
{
    if (m_musicWindow == nullptr || !m_musicWindow->isVisible()) {
        // The music window edits only the sound part of the model.
        m_musicWindow = new FormMusicParameters(vesk().sound(), this);
    }
    bringToFront(*m_musicWindow);
}

void FormMain::commandIterate()
{
    // Returns only when the run stops, and an exit asked for during the run is carried out
    // afterwards.
    iterateSystem();
    exitWhenRequestedAndIdle();
}

void FormMain::commandStopIterating()
{
    // Takes effect only when a running loop next handles events and checks the flag.
    m_stopFlag = kStop;
}

void FormMain::commandRender()
{
    // A render already going, reached again through events, does nothing.
    if (m_rendering) {
        return;
    }
    // The sound files are named after the model's file: a model never saved
    // is saved under a name first, unless Csound could not play it anyway.
    // Cancel renders nothing.
    if (vesk().filename().empty() && (vesk().sound().refusesRender() || !saveUnderChosenName())) {
        return;
    }
    // A run that called into this through processEvents stops once this returns and the loop
    // checks the flag.
    m_stopFlag = kStop;
    std::int32_t task = 0;
    {
        const ScopedFlag rendering(m_rendering, *this,
                                   [](FormMain& window) { window.updateCommands(); });
        // Shown before the render call; statusDisplay handles events, so the text appears while
        // the render works.
        statusDisplay(kRenderingStatus);
        task = vesk().sound().soundfileRender();
    }
    // A task of 0 means the render failed; any other value means Csound started.
    panel("Status").setText(
        QString::fromLatin1(task != 0 ? kRenderStartedStatus : kRenderFailedStatus));
    // Tells a run that this render interrupted not to overwrite the status with Stopped.
    m_renderEndedRun = m_iterating;
    exitWhenRequestedAndIdle();
}

void FormMain::commandPlay()
{
    vesk().sound().soundfilePlay();
}

} // namespace morvane::vesk
