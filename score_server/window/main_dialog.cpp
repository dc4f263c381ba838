/*
 * Shows one score in a maximised, resizable modal window: a piano-roll view under a menu bar built
 * from the score command table. Each menu item carries its command id and, when chosen, calls
 * runCommand. runCommand looks the command up, runs its action on the score and this window,
 * reports any exception in a message box, and refreshes the title and the view as the command's
 * refresh rule asks. Resizing also refreshes, and Return or Enter ends the window through accept.
 */
#include "window/main_dialog.h"

#include "application_title.h"
#include "automation/automation_exception.h"
#include "automation/failure_description.h"
#include "framework/file_exception.h"
#include "framework/ui_services.h"
#include "framework/widgets/program_icon.h"
#include "framework/widgets/utf8_text.h"
#include "score.h"
#include "window/piano_roll_view.h"
#include "window/score_commands.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>
#include <map>
#include <new>

namespace morvane::palvero {

namespace {

// The template caption shows only until refresh sets the score's caption as the title.
constexpr const char* TemplateCaption = "Velmorak";
constexpr int TemplateWidth = 341;
constexpr int TemplateHeight = 199;

void reportFailure(std::string_view text)
{
    framework::uiServices().messageBox(text, ApplicationTitle, framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::Stop);
}

QMenuBar* createMenuBar(CMainDialog& window)
{
    auto* bar = new QMenuBar(&window);
    std::map<std::string_view, QMenu*> menus;
    for (const ScoreCommand& command : scoreCommands()) {
        // Menus are keyed by name, so commands that share a menu name land in one menu, which is
        // created when its first command is met; the menus therefore appear in table order.
        QMenu*& menu = menus[command.menu];
        if (menu == nullptr)
            menu = bar->addMenu(framework::toQString(command.menu));
        // A command without an action adds a separator to its menu.
        if (command.action == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(framework::toQString(command.text));
        action->setObjectName(QString::number(command.id));
        const int id = command.id;
        QObject::connect(action, &QAction::triggered, &window,
                         [&window, id] { window.runCommand(id); });
    }
    return bar;
}

} // namespace

CMainDialog::CMainDialog(CScore& score, QWidget* parent)
    : TemplateDialog(TemplateCaption, TemplateWidth, TemplateHeight, parent), m_score(score),
      m_view(new PianoRollView(score, this))
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // The dialogs and message boxes over the window carry its icon too.
    setWindowIcon(framework::programIcon("palvero"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(createMenuBar(*this));
    layout->addWidget(m_view);
    setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainDialog::refresh()
{
    setWindowTitle(framework::toQString(m_score.captionGet()));
    m_view->update();
}

void CMainDialog::runCommand(int id)
{
    const ScoreCommand* command = findScoreCommand(id);
    // An id that is not in the table does nothing.
    if (command == nullptr)
        return;
    // A failed member may have changed the score before it failed, so the
    // display follows it just as after a completed action.
    bool ran = true;
    try {
        ran = command->action(m_score, *this);
    } catch (...) {
        reportFailure(automation::failureDescription(std::current_exception()));
    }
    // WhenRan skips the refresh only when the action returned false without throwing.
    if (command->refresh == RefreshAfter::Always ||
        (command->refresh == RefreshAfter::WhenRan && ran))
        refresh();
}

void CMainDialog::resizeEvent(QResizeEvent* event)
{
    TemplateDialog::resizeEvent(event);
    refresh();
}

void CMainDialog::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter end the window here, before the base dialog sees the key; every other key
    // goes on to it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    TemplateDialog::keyPressEvent(event);
}

} // namespace morvane::palvero
