#include "framework/widgets/qt_ui_services.h"

#include "framework/desktop_open.h"
#include "framework/process_start.h"
#include "framework/widgets/csound_manual.h"
#include "framework/widgets/file_dialog_fit.h"
#include "framework/widgets/file_dialog_names.h"
#include "framework/widgets/kept_text.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/utf8_text.h"
#include "framework/widgets/x11_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QWindow>
#include <filesystem>
#include <memory>

namespace morvane::framework {

namespace {

constexpr const char* ManualMissingText =
    "The Csound manual is not installed.\nInstall the package csound-doc to read it.";

// Room for the window frame's icon and buttons beside a title, in lines of
// the box's font.
constexpr int TitleBarRoomInLines = 8;

// Dialogs appear over the window the user is working in.
QWidget* ownerWindow()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QMessageBox::StandardButtons standardButtons(MessageBoxButtons buttons)
{
    switch (buttons) {
    case MessageBoxButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageBoxButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageBoxButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageBoxButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon standardIcon(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Stop:
        return QMessageBox::Critical;
    case MessageBoxIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageBoxIcon::Information:
        return QMessageBox::Information;
    case MessageBoxIcon::Question:
        return QMessageBox::Question;
    case MessageBoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// The answer for a box closed without a button: the one that stands for
// "no decision", as Escape gives it.
int answerWithoutButton(MessageBoxButtons buttons)
{
    switch (buttons) {
    case MessageBoxButtons::OkCancel:
    case MessageBoxButtons::YesNoCancel:
        return IdCancel;
    case MessageBoxButtons::YesNo:
        return IdNo;
    case MessageBoxButtons::Ok:
        break;
    }
    return IdOk;
}

int answerOf(QMessageBox::StandardButton button, MessageBoxButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return IdOk;
    case QMessageBox::Cancel:
        return IdCancel;
    case QMessageBox::Yes:
        return IdYes;
    case QMessageBox::No:
        return IdNo;
    default:
        return answerWithoutButton(buttons);
    }
}

// Keeps the box wide enough for its whole title beside the frame's icon and
// buttons; a short text alone would make it narrower. Window managers draw
// titles in bold.
void keepTitleVisible(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                      TitleBarRoomInLines * box.fontMetrics().height();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The path a file dialog proposes for its initial name: a relative name
// lies in the folder the dialog opens in.
std::string proposedPath(const QFileDialog& dialog, const std::string& initialName)
{
    if (initialName.empty() || initialName.starts_with('/'))
        return initialName;
    return fromQString(dialog.directory().absolutePath()) + "/" + initialName;
}

// Whether a save may write the file: it does not exist, or the user agrees
// to replace it.
bool replaceConfirmed(UiServices& services, const std::string& path, const QString& title)
{
    std::error_code missing;
    if (!std::filesystem::exists(path, missing))
        return true;
    return services.messageBox(std::filesystem::path(path).filename().string() +
                                   " already exists.\nDo you want to replace it?",
                               fromQString(title), MessageBoxButtons::YesNo,
                               MessageBoxIcon::Exclamation) == IdYes;
}

// A render window stays above the window that started it, and comes
// forward when a render of its sound file is refused, just as the refusal's
// box opens. So that no box of this program is hidden behind one, the
// window manager is asked to keep the box above the topmost render window
// of this program's windows. Returns that window's handle, which the box
// needs while it is shown; nothing when no render window is up.
std::unique_ptr<QWindow> keepAboveRenderWindows(QMessageBox& box)
{
    std::vector<std::uint64_t> owners;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != &box && widget->internalWinId() != 0)
            owners.push_back(static_cast<std::uint64_t>(widget->internalWinId()));
    }
    const std::uint64_t renderWindow = topmostRenderWindowAbove(owners);
    if (renderWindow == 0)
        return nullptr;
    std::unique_ptr<QWindow> handle(QWindow::fromWinId(static_cast<WId>(renderWindow)));
    if (handle == nullptr)
        return nullptr;
    box.winId();
    box.windowHandle()->setTransientParent(handle.get());
    return handle;
}

} // namespace

QtUiServices::QtUiServices(std::vector<std::string> manualCandidates)
    : m_manualCandidates(std::move(manualCandidates))
{
}

QtUiServices::QtUiServices() : QtUiServices(csoundManualCandidates()) {}

int QtUiServices::messageBox(std::string_view text, std::string_view caption,
                             MessageBoxButtons buttons, MessageBoxIcon icon)
{
    QMessageBox box(standardIcon(icon), toQString(caption), toQString(text),
                    standardButtons(buttons), ownerWindow(),
                    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    keepTitleVisible(box);
    if (buttons == MessageBoxButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);
    const std::unique_ptr<QWindow> renderWindow = keepAboveRenderWindows(box);
    runModal(box);
    QAbstractButton* clicked = box.clickedButton();
    return clicked == nullptr ? answerWithoutButton(buttons)
                              : answerOf(box.standardButton(clicked), buttons);
}

std::optional<std::string> QtUiServices::fileDialog(const FileDialogRequest& request)
{
    // No read-only check box exists here to hide; Qt asks before a save
    // dialog overwrites a file.
    QFileDialog dialog(ownerWindow());
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setWindowTitle(request.title.empty() ? (request.save ? "Save As" : "Open")
                                                : toQString(request.title));
    const std::string filter = qtNameFilter(request.filter);
    if (!filter.empty())
        dialog.setNameFilter(toQString(filter));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(toQString(request.defaultExtension));
    if (!request.initialName.empty())
        dialog.selectFile(toQString(request.initialName));
    const std::string proposed = proposedPath(dialog, request.initialName);
    fitFileDialogToColumns(dialog);
    if (runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return std::nullopt;
    const std::string path =
        withDefaultExtension(keptPath(chosen.front(), proposed), request.defaultExtension);
    // Qt asked before replacing the file that the chosen text names in
    // UTF-8; a path that keeps other bytes names another file.
    const bool qtAsked =
        path == withDefaultExtension(fromQString(chosen.front()), request.defaultExtension);
    if (request.save && !qtAsked && !replaceConfirmed(*this, path, dialog.windowTitle()))
        return std::nullopt;
    return path;
}

std::int32_t QtUiServices::shellExecute(std::string_view verb, const std::string& file,
                                        std::string_view caption)
{
    return openWatched(verb, file, caption, OpenedFile::Document);
}

std::int32_t QtUiServices::startProgram(const std::vector<std::string>& argv)
{
    return startDetached(argv);
}

std::int32_t QtUiServices::startCsound(const CsoundRender& render, int lockDescriptor)
{
    RenderWindowOwner owner;
    owner.icon = programIconName();
    if (const QWidget* active = ownerWindow()) {
        const QWidget* window = active->window();
        owner.window = static_cast<std::uint64_t>(window->winId());
        const QRect frame = window->frameGeometry();
        owner.frame = {frame.x(), frame.y(), frame.width(), frame.height()};
    }
    return launchCsound(render, lockDescriptor, owner);
}

void QtUiServices::showHelp(const std::string& helpFile, std::string_view caption)
{
    if (!isCsoundHelpFile(helpFile)) {
        openWatched("open", helpFile, caption, OpenedFile::HelpPage);
        return;
    }
    if (const std::optional<std::string> manual = findCsoundManual(m_manualCandidates))
        openWatched("open", *manual, caption, OpenedFile::HelpPage);
    else
        messageBox(ManualMissingText, caption, MessageBoxButtons::Ok, MessageBoxIcon::Information);
}

std::int32_t QtUiServices::openWatched(std::string_view verb, const std::string& file,
                                       std::string_view caption, OpenedFile kind)
{
    const auto reportNotOpened = [this, text = notOpenedText(file, kind),
                                  caption = std::string(caption)] {
        messageBox(text, caption, MessageBoxButtons::Ok, MessageBoxIcon::Information);
    };
    const WatchedStart start = shellOpenWatched(verb, file);
    if (!startSucceeded(start.result)) {
        reportNotOpened();
        return start.result;
    }
    // The desktop's opener tells by its exit status whether a program took
    // the file; it may run as long as that program does.
    const int exitDescriptor = start.exitDescriptor;
    auto* ended = new QSocketNotifier(exitDescriptor, QSocketNotifier::Read, qApp);
    QObject::connect(ended, &QSocketNotifier::activated, ended,
                     [ended, exitDescriptor, reportNotOpened] {
                         ended->setEnabled(false);
                         ended->deleteLater();
                         const std::optional<std::int32_t> status = readExitStatus(exitDescriptor);
                         if (status.value_or(0) != 0)
                             reportNotOpened();
                     });
    return start.result;
}

void QtUiServices::beginWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::endWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace morvane::framework
