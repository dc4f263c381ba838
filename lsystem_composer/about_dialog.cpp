/*
 * Builds the About box: the program icon beside two lines of text, above a right-aligned row
 * holding Close and Help page. Close ends the box with IdOk, while Help page opens the help page
 * and leaves the box open. The fixed-size layout keeps the box at the size its contents need.
 */
#include "about_dialog.h"

#include "brevok_dialog.h"
#include "framework/ui_services_interface.h"
#include "framework/widgets/program_icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace morvane::brevok {

namespace {

// Control ids of the two buttons, set on them with setControlId.
constexpr int CloseButton = 1;
constexpr int HelpButton = 1020;

} // namespace

CBrevokAboutDlg::CBrevokAboutDlg(QWidget* parent) : TemplateDialog(Caption, 200, 70, parent)
{
    auto* layout = new QVBoxLayout(this);
    // The box cannot be resized and takes the size of its icon, labels and buttons.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* named = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setObjectName(ProgramIconName);
    icon->setPixmap(framework::programIcon("brevok").pixmap(32, 32));
    named->addWidget(icon, 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->addWidget(
        new QLabel("Brevok: context-free L-system music with pitch-class set types", this));
    lines->addWidget(new QLabel("Part of Morvane, computer music by software alone", this));
    named->addLayout(lines);
    layout->addLayout(named);
    auto* buttons = new QHBoxLayout;
    auto* close = new QPushButton("&Close", this);
    framework::setControlId(*close, CloseButton);
    // Close is the default button, so Enter closes the box.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { done(framework::IdOk); });
    auto* help = new QPushButton("&Help page", this);
    framework::setControlId(*help, HelpButton);
    // Help page never becomes the default when it has the focus, so Enter still means Close.
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] { openHelpPage(); });
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    layout->addLayout(buttons);
}

} // namespace morvane::brevok
