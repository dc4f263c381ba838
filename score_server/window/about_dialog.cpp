/*
 * Builds the About dialog, which holds the read-me in a read-only, wrapping text box, the program
 * icon and a default Close button. The constructor creates the controls through ControlLayout,
 * lays them out, then fills the box by a data exchange towards the controls. openAboutDialog runs
 * the dialog modally over the window. readMeText hands the same text to other callers as a view of
 * the literal, with static lifetime.
 */
#include "window/about_dialog.h"

#include "application_title.h"
#include "framework/ui_services_interface.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "window/dialog_commands.h"
#include "window/dialog_controls.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

namespace morvane::palvero {

namespace {

// CloseId tags the Close button. ReadMeId tags the text box, so the data exchange can find it by
// id.
constexpr int CloseId = 1;
constexpr int ReadMeId = 1047;

// This is a view over a string literal, so readMeText can return it without any storage of its
// own.
constexpr std::string_view ReadMe =
    "Palvero, the score server of Morvane\r\n"
    "\r\n"
    "INSTALLATION\r\n"
    "\r\n"
    "Register the score server once, so that programs can create scores by the "
    "identifier PALVERO.CSOUND:\r\n"
    "\r\n"
    "    morvane-register PALVERO.DLL\r\n"
    "\r\n"
    "Play and Edit open MIDI files (.mid) and soundfiles (.wav, .aif) with the "
    "programs your desktop associates with them, so give those file types a "
    "player and an editor there. Rendering needs Csound on the program search "
    "path (the Debian package csound); Csound help needs its manual "
    "(csound-doc).\r\n"
    "\r\n"
    "WHAT IT IS\r\n"
    "\r\n"
    "Palvero is a score container and Csound manager for composing programs. A "
    "score holds numeric notes, special notes that are never rescaled, Csound "
    "function statements, named instruments with their arrangement, and the "
    "options Csound renders with. Programs that compose create a score as an "
    "automation object, fill it member by member and show this window, where "
    "the score can be edited, rescaled, rendered, played and saved. Palvero "
    "also runs stand-alone through its launcher.\r\n"
    "\r\n"
    "AUTOMATION EXAMPLE\r\n"
    "\r\n"
    "Run this script with morvane-script FILE:\r\n"
    "\r\n"
    "    Set score = CreateObject(\"PALVERO.CSOUND\")\r\n"
    "    score.NoteAdd 1, 0, 0.5, 8, 70, -0.5\r\n"
    "    score.NoteAdd 1, 0.5, 0.5, 8.25, 72, 0.5\r\n"
    "    score.DoModal\r\n"
    "    Set score = Nothing\r\n"
    "\r\n"
    "Each NoteAdd adds a note from its six numbers: instrument, start, length, "
    "pitch, decibels and pan (see NOTES below).\r\n"
    "\r\n"
    "STAND-ALONE\r\n"
    "\r\n"
    "    PalveroExe [FILE ...]\r\n"
    "\r\n"
    "opens the first file and adds the others to it; a file may be a score "
    "archive (.osc), a Csound orchestra (.orc), a Csound score (.sco) or a "
    "MIDI file (.mid).\r\n"
    "\r\n"
    "NOTES\r\n"
    "\r\n"
    "Every numeric note has six p-fields: p1 the instrument number, p2 the start "
    "in seconds, p3 the length in seconds, p4 the pitch in linear octaves (8.0 "
    "is middle C, 1/12 a semitone), p5 the loudness in decibels and p6 the pan, "
    "-1 left to 1 right. Write your instruments to read them so.\r\n";

} // namespace

std::string_view readMeText()
{
    return ReadMe;
}

CAboutDialog::CAboutDialog(QWidget* parent) : TemplateDialog("About Palvero", 254, 222, parent)
{
    ControlLayout layout(*this);
    // The box covers the dialog from 7 to 191 vertically (7 + 184). That leaves the row from 197
    // for the icon and the Close button.
    auto* readMe = layout.textEdit(ReadMeId, 7, 7, 240, 184);
    readMe->setReadOnly(true);
    // The read-me has long paragraphs, so the box wraps at its width. This overrides the NoWrap
    // that ControlLayout::textEdit sets.
    readMe->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    readMe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The label starts without a picture. Its pixmap is set only after layOutControls, so
    // icon->size() is the size the layout settled on.
    auto* icon = layout.label(QString(), 7, 197, 20, 20);
    // ControlLayout::button turns auto-default off, so Close becomes the default only through
    // setDefault below.
    auto* close = layout.button(CloseId, "Close", 192, 201, 55, 14);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, [this] { done(framework::IdOk); });
    layOutControls();
    icon->setPixmap(framework::programIcon("palvero").pixmap(icon->size()));

    // The read-me is copied from the view into a std::string, because the exchange's text call is
    // given a string.
    std::string text(ReadMe);
    framework::DataExchange(*this, framework::ExchangeDirection::ToControls, ApplicationTitle)
        .text(ReadMeId, text);
}

void openAboutDialog(QWidget& window)
{
    // The dialog lives on the stack with window as its parent. runModal returns only once it
    // closes, so it is destroyed after the run.
    CAboutDialog dialog(&window);
    framework::runModal(dialog);
}

} // namespace morvane::palvero
