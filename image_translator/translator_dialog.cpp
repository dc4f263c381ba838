#include "translator_dialog.h"

#include "additive_limits.h"
#include "additive_synthesis.h"
#include "application_title.h"
#include "automation/dispatch_driver.h"
#include "automation/failure_description.h"
#include "automation/interfaces.h"
#include "clipboard_bitmap.h"
#include "framework/file_exception.h"
#include "framework/installed_files.h"
#include "framework/path_names.h"
#include "framework/quit_request.h"
#include "framework/ui_services.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/text_fit.h"
#include "score_driver.h"
#include "score_translation.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

namespace morvane::glimvarn {

using framework::DataExchange;
using framework::ExchangeDirection;

namespace {

// Control ids of dialog 102.
enum Control
{
    SelectTemplateButton = 1004,
    ScoreButton = 1005,
    SelectOutputButton = 1006,
    TemplateBox = 1007,
    ViewScoreButton = 1008,
    VoicesBox = 1009,
    DivisionsBox = 1010,
    DurationBox = 1011,
    ColumnsBox = 1012,
    NotesBox = 1013,
    InstrumentsBox = 1014,
    AdditiveButton = 1015,
    OutputBox = 1016,
    PlayButton = 1017,
};

constexpr const char* HelpPage = "Glimvarn.htm";
constexpr const char* DefaultScoreFile = "Glimvarn.osc";
constexpr const char* NoTemplateText = "You did not provide the required filenames.";
// Broken into lines of its own, so that the window's smallest size shows it whole.
constexpr const char* Instructions =
    "To translate a graphical image into sound:\n"
    "1. In the image-producing program, enlarge the image to occupy the entire screen.\n"
    "2. Put a screen shot on the clipboard: press Print Screen (Alt+Print Screen for the\n"
    "    active window) and have your desktop's screen-shot tool copy it to the clipboard.\n"
    "3. Select \"Csound score / Midi file\" or \"Csound additive synthesis\" to translate\n"
    "    the image into music.";

enum class Path
{
    Score,
    Additive,
};

const char* clipboardFailureText(ClipboardFailure failure, Path path)
{
    switch (failure) {
    case ClipboardFailure::NoScreenShot:
        return "Sorry, there is no screen shot on the clipboard.";
    case ClipboardFailure::NoBitmap:
        return "Sorry, the clipboard does not contain a bitmap.";
    case ClipboardFailure::NoPalette:
        return "Sorry, the clipboard does not contain a palette.";
    case ClipboardFailure::NoDrawingSurface:
        return path == Path::Score ? "Could not create a compatible device context."
                                   : "Could not create compatible device context.";
    }
    return "";
}

void pumpEventsNow()
{
    QCoreApplication::processEvents();
}

// Keeps the window alive while the time passes.
void pumpEventsFor(std::chrono::milliseconds time)
{
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class Widget> Widget* named(Widget* widget, int id)
{
    framework::setControlId(*widget, id);
    return widget;
}

std::optional<std::string> chooseFile(const char* filter, bool save)
{
    framework::FileDialogRequest request;
    request.save = save;
    request.filter = filter;
    std::optional<std::string> path = framework::uiServices().fileDialog(request);
    if (path && path->empty())
        return std::nullopt;
    return path;
}

} // namespace

CTranslatorDlg::CTranslatorDlg(client::CScoreDriver& score, QWidget* parent)
    : TemplateDialog(Caption, 260, 230, parent),
      m_score(score), m_pump{pumpEventsNow, pumpEventsFor}
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(framework::programIcon("glimvarn"));
    buildControls();
    addAboutAction();
    exchange(true);
}

void CTranslatorDlg::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    const auto button = [this](const char* text, int id, void (CTranslatorDlg::*command)()) {
        auto* pushButton = named(new QPushButton(text, this), id);
        pushButton->setAutoDefault(false);
        // The style's margin on either side of the caption, as every dialog has.
        pushButton->setMinimumWidth(framework::sizeForText(*pushButton).width());
        connect(pushButton, &QPushButton::clicked, this,
                [this, command] { runCommand([this, command] { (this->*command)(); }); });
        return pushButton;
    };
    const auto buttonWithBox = [&](const char* text, int buttonId,
                                   void (CTranslatorDlg::*command)(), int boxId) {
        auto* row = new QHBoxLayout;
        row->addWidget(button(text, buttonId, command));
        row->addWidget(named(new QLineEdit(this), boxId), 1);
        layout->addLayout(row);
    };
    buttonWithBox("Select template &file", SelectTemplateButton, &CTranslatorDlg::selectTemplate,
                  TemplateBox);
    buttonWithBox("Select output file", SelectOutputButton, &CTranslatorDlg::selectOutput,
                  OutputBox);

    auto* instructions = new QLabel(Instructions, this);
    instructions->setFrameStyle(QFrame::Box | QFrame::Plain);
    instructions->setMargin(instructions->fontMetrics().height() / 4);
    layout->addWidget(instructions);

    layout->addWidget(
        button("&Csound score/Midi file", ScoreButton, &CTranslatorDlg::translateToScore));

    auto* settings = new QGridLayout;
    // Each box is wide enough for every value it holds.
    const auto labelledBox = [&](const char* label, int id, int row, int column, bool readOnly,
                                 const char* widest) {
        auto* box = named(new QLineEdit(this), id);
        box->setReadOnly(readOnly);
        framework::reserveTextWidth(*box, widest);
        settings->addWidget(new QLabel(label, this), row, column * 2);
        settings->addWidget(box, row, column * 2 + 1);
    };
    using framework::WidestInt32Text;
    using framework::WidestNumberText;
    labelledBox("Voices", VoicesBox, 0, 0, false, WidestInt32Text);
    labelledBox("Divisions per octave", DivisionsBox, 0, 1, false, WidestNumberText);
    labelledBox("Columns translated", ColumnsBox, 0, 2, true, WidestInt32Text);
    labelledBox("Instruments", InstrumentsBox, 1, 0, false, WidestInt32Text);
    labelledBox("Duration (seconds)", DurationBox, 1, 1, false, WidestNumberText);
    labelledBox("Notes created", NotesBox, 1, 2, true, WidestInt32Text);
    layout->addLayout(settings);

    auto* lastRow = new QHBoxLayout;
    lastRow->addWidget(button("Csound &additive synthesis", AdditiveButton,
                              &CTranslatorDlg::translateToAdditiveSynthesis));
    lastRow->addWidget(button("View &score", ViewScoreButton, &CTranslatorDlg::viewScore));
    lastRow->addWidget(button("&Play soundfile", PlayButton, &CTranslatorDlg::playSoundfile));
    layout->addLayout(lastRow);
}

// Stands in for the window menu's item: the window's context menu.
void CTranslatorDlg::addAboutAction()
{
    auto* about = new QAction("&About Glimvarn...", this);
    about->setObjectName(QString::number(AboutCommand));
    connect(about, &QAction::triggered, this, [] { openHelpPage(); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Taking the boxes in stops at the first bad one; the values before it are
// taken, the rest keep what they had.
bool CTranslatorDlg::exchange(bool toControls)
{
    DataExchange data(*this,
                      toControls ? ExchangeDirection::ToControls : ExchangeDirection::FromControls,
                      ApplicationTitle);
    data.text(OutputBox, m_outputPath)
        .integer(VoicesBox, m_voices)
        .integer(InstrumentsBox, m_instruments)
        .integer(NotesBox, m_notesCreated)
        .integer(ColumnsBox, m_columnsTranslated)
        .number(DivisionsBox, m_divisionsPerOctave)
        .text(TemplateBox, m_templatePath)
        .number(DurationBox, m_duration);
    return !data.failed();
}

// Only the counters change while a translation runs, so whatever is typed
// into the other boxes meanwhile stays.
void CTranslatorDlg::showCounters()
{
    DataExchange(*this, ExchangeDirection::ToControls, ApplicationTitle)
        .integer(NotesBox, m_notesCreated)
        .integer(ColumnsBox, m_columnsTranslated);
}

void CTranslatorDlg::tell(const char* message)
{
    framework::uiServices().messageBox(message, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::None);
}

void CTranslatorDlg::accept()
{
    if (m_commandRunning || exchange(false))
        done(framework::IdOk);
}

void CTranslatorDlg::done(int result)
{
    if (m_commandRunning) {
        m_pendingResult = result;
        return;
    }
    TemplateDialog::done(result);
}

// Enter presses the button that has the focus, and elsewhere is the
// dialog's OK.
void CTranslatorDlg::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        if (auto* focused = qobject_cast<QPushButton*>(focusWidget()))
            focused->click();
        else
            accept();
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

void CTranslatorDlg::tellFailure(const std::string& message)
{
    framework::uiServices().messageBox(message, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::Stop);
}

// A command that fails reports the failure's message with a stop icon and
// ends; the dialog stays open.
void CTranslatorDlg::runCommand(const std::function<void()>& command)
{
    std::string message;
    try {
        command();
        return;
    } catch (...) {
        message = automation::failureDescription(std::current_exception());
    }
    tellFailure(message);
}

// Runs work with the buttons disabled, so that it cannot start again from
// inside its own event pump. A request to end the dialog that comes in
// meanwhile ends it once work is over; returns false then.
bool CTranslatorDlg::runWithButtonsDisabled(const std::function<void()>& work)
{
    const auto enableButtons = [this](bool enabled) {
        for (QPushButton* pushButton : findChildren<QPushButton*>())
            pushButton->setEnabled(enabled);
    };
    m_commandRunning = true;
    enableButtons(false);
    const auto finish = qScopeGuard([this, enableButtons] {
        m_commandRunning = false;
        enableButtons(true);
        if (const std::optional<int> result = std::exchange(m_pendingResult, std::nullopt))
            done(*result);
    });
    work();
    return !m_pendingResult.has_value();
}

void CTranslatorDlg::translateToScore()
{
    exchange(false);
    const ClipboardBitmap bitmap = ClipboardBitmap::read(QGuiApplication::clipboard());
    if (!bitmap.hasPixels()) {
        tell(clipboardFailureText(bitmap.failure(), Path::Score));
        return;
    }
    if (m_templatePath.empty()) {
        tell(NoTemplateText);
        return;
    }
    if (m_outputPath.empty())
        m_outputPath = DefaultScoreFile;
    m_score.setFilename(m_outputPath);
    m_score.setNoteCount(0);
    exchange(true);
    m_notesCreated = 0;

    const ScoreTranslationSettings settings{m_voices, m_instruments, m_divisionsPerOctave,
                                            m_duration};
    const bool goesOn = runWithButtonsDisabled([&] {
        translateToNotes(
            bitmap.pixels(), settings,
            [this](const CNoteRecord& note) {
                m_score.noteAdd(note.instrument, note.start, note.length, note.octave,
                                note.decibels, note.pan);
            },
            [this](std::int32_t columnsTranslated, std::int32_t notesCreated) {
                m_columnsTranslated = columnsTranslated;
                m_notesCreated = notesCreated;
                showCounters();
                m_pump.pumpEvents();
            });
    });
    // The score window opens on the new notes unless the user asked to leave.
    if (goesOn)
        m_score.doModal();
}

void CTranslatorDlg::translateToAdditiveSynthesis()
{
    exchange(false);
    const ClipboardBitmap bitmap = ClipboardBitmap::read(QGuiApplication::clipboard());
    if (!bitmap.hasPixels()) {
        tell(clipboardFailureText(bitmap.failure(), Path::Additive));
        return;
    }
    // An image that Csound cannot play is refused before anything is written.
    if (const std::optional<std::string> refusal =
            additiveRenderRefusal(bitmap.pixels().width(), bitmap.pixels().height(), m_duration)) {
        tell(refusal->c_str());
        return;
    }
    m_outputPath = additiveBaseName(m_outputPath);
    exchange(true);

    const std::string base = m_outputPath;
    runWithButtonsDisabled([&] {
        const framework::CsoundRender render = additiveRender(base, ApplicationTitle);
        // A render still running on the sound file reads these files: a
        // refused render leaves them alone.
        framework::RenderClaim claim = framework::claimRender(render);
        if (claim.refused())
            return;
        const AdditiveFailure failure = writeAdditiveSynthesis(
            bitmap.pixels(), base, m_duration, [this](std::int32_t partialsWritten) {
                m_columnsTranslated = partialsWritten;
                showCounters();
                m_pump.pumpEvents();
            });
        if (failure != AdditiveFailure::None) {
            tell(additiveFailureText(failure));
            return;
        }
        startAdditiveRender(render, std::move(claim), m_pump.pause);
    });
}

// The template is read, never written, so it is chosen as a file to open.
// One that does not load is refused: the template path stays as it was, and
// the user is told why, by the score server for a file that cannot be read
// or a Csound text, here for an archive that does not load or a MIDI file
// that cannot be read, which the score server gives only as its result.
void CTranslatorDlg::selectTemplate()
{
    const std::optional<std::string> path = chooseFile(TemplateFilter, false);
    if (!path)
        return;
    const std::int32_t result = m_score.importFile(*path);
    if (const auto failure = client::CScoreDriver::untoldImportFailure(*path, result)) {
        tellFailure(*failure);
        return;
    }
    const std::string extension = framework::upperExtension(*path);
    if (result != 0 && (extension == ".SCO" || extension == ".ORC"))
        return;
    m_templatePath = *path;
    DataExchange(*this, ExchangeDirection::ToControls, ApplicationTitle)
        .text(TemplateBox, m_templatePath);
}

// Additive-synthesis output starts the score anew from the template.
void CTranslatorDlg::selectOutput()
{
    const std::optional<std::string> path = chooseFile(OutputFilter, true);
    if (!path)
        return;
    m_outputPath = *path;
    DataExchange(*this, ExchangeDirection::ToControls, ApplicationTitle)
        .text(OutputBox, m_outputPath);
    if (m_outputPath.find(".ads") != std::string::npos)
        reopenFromTemplate();
}

// A template that fails to open leaves the score reset, as Open does, but
// under the file name it had, so that a Save in the score window never
// writes over the template that failed.
void CTranslatorDlg::reopenFromTemplate()
{
    const std::string filename = m_score.getFilename();
    std::int32_t result = 0;
    try {
        result = m_score.open(m_templatePath);
        if (result == 0)
            return;
    } catch (...) {
        m_score.setFilename(filename);
        throw;
    }
    m_score.setFilename(filename);
    if (const auto failure = client::CScoreDriver::untoldImportFailure(m_templatePath, result))
        tellFailure(*failure);
}

void CTranslatorDlg::viewScore()
{
    showMinimized();
    const auto restore = qScopeGuard([this] { showNormal(); });
    m_score.doModal();
}

void CTranslatorDlg::playSoundfile()
{
    m_score.setFilename(m_outputPath);
    m_score.outputSoundfilePlay();
}

void openHelpPage()
{
    framework::uiServices().showHelp(framework::helpPagePath(HelpPage), ApplicationTitle);
}

} // namespace morvane::glimvarn
