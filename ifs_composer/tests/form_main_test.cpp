/*
 * Tests the main window by driving it the way a user would, on top of the shared FormsTest
 * fixture. Each test gets a shown FormMain whose dialogs, message boxes, shell launches and Csound
 * starts are recorded as calls instead of being shown. Tests trigger the window's named QActions,
 * then read its status panels, its plot image, the recorded calls and the model returned by
 * vesk(). A run is stopped from inside by timers queued before iterateSystem starts. Those timers
 * fire only in the pumps the run makes: first for the size-finding status, then at step 1000.
 */
#include "forms_test_support.h"
#include "framework/widgets/program_icon.h"
#include "ifs_composer/forms/plot_view.h"
#include "ifs_composer/forms/visit_colour.h"
#include "ifs_composer/model/class_vesk.h"
#include "vesk_test_support.h"

#include <QMenu>
#include <QMenuBar>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QtMath>
#include <cmath>
#include <filesystem>

namespace morvane::vesk {
namespace {

using framework::UiCallKind;
using test_support::FormsTest;

// Runs body when the window next lets pending events run. Each pass lets
// run only the events posted before it began.
template <typename Body> void duringTheNextPump(Body body)
{
    // A zero timeout only queues body; nothing runs it until some code processes events, such as a
    // pump inside iterateSystem or a triggered command that runs a loop.
    QTimer::singleShot(0, body);
}

// Runs body at the 1000th step of the run that starts next: its first pump
// is the status display of the size finding.
template <typename Body> void atTheFirstThousandSteps(Body body)
{
    // The outer timer fires in the first pump and only then queues the inner one. Because each
    // pass runs only events posted before it began, the inner one waits for the pump at step 1000.
    duringTheNextPump([body] { duringTheNextPump(body); });
}

TEST_F(FormsTest, TheMainWindowStartsMaximisedWithEmptyPanelsAndItsMenus)
{
    EXPECT_EQ(m_window->windowTitle(), "Vesk Music");
    EXPECT_TRUE(m_window->windowState() & Qt::WindowMaximized);
    const QImage icon = framework::programIcon("vesk").pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(m_window->windowIcon().pixmap(16, 16).toImage(), icon);

    // Only widgets with an object name count, so any unnamed helper widgets inside the status bar
    // stay out of the list. The expected list pins both the names and their order.
    QStringList panels;
    for (QWidget* child : m_window->statusBar()->findChildren<QWidget*>()) {
        if (!child->objectName().isEmpty()) {
            panels << child->objectName();
        }
    }
    EXPECT_EQ(panels, (QStringList{"Status", "Iteration", "Measure", "CurrentTime"}));
    for (const QString& panel : panels) {
        EXPECT_EQ(m_window->panelText(panel), "");
    }

    // An empty caption stands for a separator, whose QAction text is empty.
    const struct
    {
        const char* menu;
        std::vector<const char*> captions;
    } menus[] = {
        {"MenuFile",
         {"&New...", "&Open...", "&Import...", "&Save", "Save &as...", "", "&Print...", "",
          "E&xit"}},
        {"MenuEdit", {"&Hutchinson operator...", "&Markov operator...", "Music &parameters..."}},
        {"MenuMusic",
         {"&Iterate system", "&Stop iterating", "&Render soundfile", "&Play soundfile..."}},
    };
    for (const auto& expected : menus) {
        // Menus are looked up by object name, so a renamed menu fails the ASSERT here rather than
        // a caption comparison.
        auto* menu = m_window->menuBar()->findChild<QMenu*>(expected.menu);
        ASSERT_NE(menu, nullptr) << expected.menu;
        std::vector<std::string> captions;
        for (QAction* action : menu->actions()) {
            captions.push_back(action->text().toStdString());
        }
        EXPECT_EQ(captions,
                  std::vector<std::string>(expected.captions.begin(), expected.captions.end()));
    }
}

TEST_F(FormsTest, StatusDisplayShowsTheTextAndTheTime)
{
    m_window->statusDisplay("Finding size");
    // The one-argument form writes the Status panel; the second argument names another panel.
    m_window->statusDisplay("Halfway", "Measure");
    EXPECT_EQ(m_window->panelText("Status"), "Finding size");
    EXPECT_EQ(m_window->panelText("Measure"), "Halfway");
    // The clock panel is filled by statusDisplay itself, so only its shape "Now hh:mm:ss" is
    // checked, not its value.
    EXPECT_TRUE(QRegularExpression("^Now \\d\\d:\\d\\d:\\d\\d$")
                    .match(m_window->panelText("CurrentTime"))
                    .hasMatch())
        << m_window->panelText("CurrentTime").toStdString();
}

TEST_F(FormsTest, VisitCountsColourThePointsUpToWhite)
{
    // Zero and negative counts stay black. White is first reached at 112644 and holds for any
    // larger count. The 112643 case pins the step just below white.
    const struct
    {
        std::int32_t count;
        QRgb colour;
    } cases[] = {
        {0, qRgb(0, 0, 0)},
        {1, qRgb(149, 0, 0)},
        {2, qRgb(42, 1, 0)},
        {220, qRgb(255, 127, 0)},
        {112643, qRgb(191, 255, 255)},
        {112644, qRgb(255, 255, 255)},
        {2000000000, qRgb(255, 255, 255)},
        {-5, qRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visitColour(c.count), c.colour) << c.count;
    }
}

TEST_F(FormsTest, IteratingDrawsTheAttractorWithinTheMargins)
{
    // fileOpen returns 0 on success; every later check depends on the Sierpinski model being
    // loaded.
    ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
    // Fine cells: the top and right cells reach half a cell beyond the box.
    m_window->vesk().sound().setStepCounts(2048, 512);
    // With a count, the run ends after exactly that many steps and returns the number of steps
    // taken.
    EXPECT_EQ(m_window->iterateSystem(300000), 300000u);

    EXPECT_EQ(m_window->panelText("Status"), "Stopped");
    EXPECT_EQ(m_window->panelText("Iteration"), "Iteration  300000");
    EXPECT_TRUE(m_window->panelText("Measure").startsWith("Max Measure  "));
    EXPECT_TRUE(m_window->panelText("CurrentTime").startsWith("Now "));

    const QImage image = m_window->plot().visibleImage();
    // QRect |= with one-pixel rectangles grows drawn to the bounding box of every non-black pixel.
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                drawn |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(drawn.isEmpty());
    // 2.5 % of the box's width or height stands beside it left, right and
    // above, 5 % below: 2.4 %, 2.3 % and 4.7 % of the view. The run may
    // find points a little beyond the box that the size finding saw, and
    // the top and right cells, half a cell wider than the box, count them:
    // they may stand a pixel into the margin. Points in rarely visited cells
    // are drawn black, so the drawing may stop short of the box.
    const QRect box(
        QPoint(qFloor(image.width() * 0.025 / 1.05), qFloor(image.height() * 0.025 / 1.075)),
        QPoint(qCeil(image.width() * (1.0 - 0.025 / 1.05)) - 1,
               qCeil(image.height() * (1.0 - 0.05 / 1.075)) - 1));
    // For a 1050-pixel-wide image the box runs from floor(1050·0.025/1.05) = 25 to ceil(1050 − 25)
    // − 1 = 1024. The one-pixel widening allows the half-cell overreach described above.
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(drawn))
        << "box " << box.left() << ", " << box.top() << " to " << box.right() << ", "
        << box.bottom() << "; drawn " << drawn.left() << ", " << drawn.top() << " to "
        << drawn.right() << ", " << drawn.bottom();
    // Requiring 90 % of the box in each direction catches a drawing that lands in the right place
    // but covers only part of it.
    EXPECT_GT(drawn.width(), box.width() * 0.9);
    EXPECT_GT(drawn.height(), box.height() * 0.9);
}

TEST_F(FormsTest, PlotViewMapsTheScaleOntoTheViewWithYGrowingUpward)
{
    PlotView view;
    view.resize(100, 50);
    view.clear();
    // The arguments give the left, top, right and bottom edges, with top above bottom. On the 100
    // by 50 view a unit is 25 pixels across and 20 pixels down. The point (1, 0.75) maps to x =
    // 2·25 = 50 and y = (2 − 0.75)·20 = 25.
    view.setScale(-1.0, 2.0, 3.0, -0.5);
    const QRgb red = qRgb(255, 0, 0);
    view.setPoint(-1.0, 2.0, red);   // top left
    view.setPoint(2.99, -0.49, red); // bottom right
    view.setPoint(1.0, 0.75, red);   // the middle
    view.setPoint(3.0, 0.0, red);    // the right edge is outside
    view.setPoint(0.0, std::nan(""), red);
    const QImage image = view.visibleImage();
    std::vector<QPoint> drawn;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == red) {
                drawn.emplace_back(x, y);
            }
        }
    }
    // The point (2.99, −0.49) maps to 99.75 and 49.8, which truncate to 99 and 49. The point at x
    // = 3 would map to pixel 100, past the last column, and the NaN point is dropped.
    EXPECT_EQ(drawn, (std::vector<QPoint>{{0, 0}, {50, 25}, {99, 49}}));

    // Without extent the points land in the middle; non-finite edges draw nothing.
    view.clear();
    view.setScale(4.0, 1.0, 4.0, 1.0);
    view.setPoint(4.0, 1.0, red);
    EXPECT_EQ(view.visibleImage().pixel(50, 25), red);
    // Here right minus left, −1e308 − 1e308, overflows to minus infinity, so this point must draw
    // nothing, like the NaN edge that follows.
    view.setScale(1e308, 1.0, -1e308, 0.0);
    view.setPoint(0.0, 0.5, red);
    view.setScale(std::nan(""), 1.0, 1.0, 0.0);
    view.setPoint(0.0, 0.5, red);
    // The message records that the red at the centre must come from the zero-extent point drawn
    // before these two scales.
    EXPECT_EQ(view.visibleImage().pixel(50, 25), red) << "only the earlier point";
}

TEST_F(FormsTest, ASystemWithoutExtentIsPlottedInTheMiddleWithoutFailing)
{
    // No file is opened here, so the window iterates its default model.
    EXPECT_EQ(m_window->iterateSystem(5000), 5000u);
    EXPECT_EQ(m_window->panelText("Measure"), "Max Measure  0");
    EXPECT_TRUE(messages().empty());
}

TEST_F(FormsTest, ATypedCharacterStopsTheRunAtTheNextThousandSteps)
{
    ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
    atTheFirstThousandSteps([this] { QTest::keyClick(m_window.get(), Qt::Key_Q); });
    // Without a count the run goes on until something stops it. The key typed at the second pump
    // ends it at exactly 1000 steps.
    EXPECT_EQ(m_window->iterateSystem(), 1000u);
    EXPECT_EQ(messages(), std::vector<std::string>{"Finished iterating!"});
    EXPECT_EQ(m_window->panelText("Iteration"), "Iteration  1000");
    EXPECT_EQ(m_window->panelText("Status"), "Stopped");

    // Typed while nothing runs, it shows the message all the same.
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    EXPECT_EQ(messages().size(), 2u);
    QTest::keyClick(m_window.get(), Qt::Key_Shift);
    EXPECT_EQ(messages().size(), 2u) << "a key without a character does nothing";
}

TEST_F(FormsTest, StopIteratingEndsTheRun)
{
    ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
    // Unlike a typed key, the Stop command ends the run without showing any message.
    atTheFirstThousandSteps([this] { command("CommandStopIterating").trigger(); });
    EXPECT_EQ(m_window->iterateSystem(), 1000u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FormsTest, RenderingDuringARunRendersTheCountsSoFarAndEndsTheRun)
{
    // Points jump between (0, 0), on the box's lower edges, and (1, 1), the
    // top cell of an 8 by 4 grid, whose partial renders without overflow.
    ClassVesk& vesk = m_window->vesk();
    // These settings give the two-point jump described above. The Markov loop sets all four
    // entries of columns 1 and 2 to 1.
    vesk.setHutchinson(6, 2, 1.0);
    vesk.setHutchinson(5, 2, 1.0);
    for (std::int32_t column = 1; column <= 2; ++column) {
        vesk.setMarkov(column, 1, 1.0);
        vesk.setMarkov(column, 2, 1.0);
    }
    // An 8 by 4 grid and half a second keep the render small. Naming the model means Render needs
    // no file dialog, and the amplitude data lands beside it as jump.ads.
    vesk.sound().setStepCounts(8, 4);
    vesk.sound().setDurationSeconds(0.5);
    vesk.setFilename(m_directory.file("jump.vsk"));

    bool iterateEnabledWhileRendering = true;
    bool renderEnabledWhileRendering = true;
    // At step 1000 Iterate is disabled because a run is going, but Render is still offered.
    atTheFirstThousandSteps([&] {
        EXPECT_FALSE(command("CommandIterate").isEnabled());
        EXPECT_TRUE(command("CommandRender").isEnabled());
        // Runs inside the render's own first event pump.
        duringTheNextPump([&] {
            iterateEnabledWhileRendering = command("CommandIterate").isEnabled();
            renderEnabledWhileRendering = command("CommandRender").isEnabled();
            command("CommandRender").trigger();
        });
        command("CommandRender").trigger();
    });
    // Rendering ends the run, so the run returns at the step where Render was triggered.
    EXPECT_EQ(m_window->iterateSystem(), 1000u);

    EXPECT_FALSE(iterateEnabledWhileRendering);
    EXPECT_FALSE(renderEnabledWhileRendering);
    EXPECT_TRUE(command("CommandIterate").isEnabled());
    EXPECT_TRUE(messages().empty());
    const auto starts = m_ui.callsOf(UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u) << "one render, not two";
    EXPECT_EQ(starts[0].argv[0], "CSound");
    // The top partial's amplitude track holds the normalised counts of
    // time step 8 at its last point: 32767 · 20000 / (3557 · 32.767).
    const std::string data = test_support::readBytes(m_directory.file("jump.ads"));
    // 8·8 + 8 = 72 four-byte values, 288 bytes in all.
    ASSERT_EQ(data.size(), 4u * (8u * 8u + 8u));
    // The offset works out to 3·72 + 2 + 7·4 = 246, so these are bytes 246 to 249 of the 288.
    const std::string lastPoint = data.substr(3 * 72 + 2 + 7 * 4, 4);
    EXPECT_EQ(lastPoint, test_support::wordBytes({40, 5623}));
}

TEST_F(FormsTest, TheStatusPanelTellsHowTheRunEnded)
{
    const struct
    {
        const char* command;
        bool writable;
        const char* status;
    } cases[] = {
        {"CommandStopIterating", true, "Stopped"},
        {"CommandRender", true, "Csound started"},
        {"CommandRender", false, "Render failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
        if (!c.writable) {
            // Only the name changes to a folder that does not exist, so the render's save fails
            // and the status reads "Render failed".
            m_window->vesk().setFilename(m_directory.file("missing/sierpinski.vsk"));
        }
        // Capturing c by reference is sound because iterateSystem runs the timer before this loop
        // pass ends.
        atTheFirstThousandSteps([&] { command(c.command).trigger(); });
        EXPECT_EQ(m_window->iterateSystem(), 1000u);
        EXPECT_EQ(m_window->panelText("Status"), c.status);
        EXPECT_EQ(m_window->panelText("Iteration"), "Iteration  1000");
    }
}

TEST_F(FormsTest, IterateCannotStartAgainInsideItsOwnRun)
{
    ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
    std::uint64_t nestedSteps = 1;
    atTheFirstThousandSteps([&] {
        command("CommandIterate").trigger();
        // Both the menu command and the direct call are refused inside a run, and the direct call
        // reports 0 steps. The Stop that follows ends the outer run at 1000.
        nestedSteps = m_window->iterateSystem(10);
        command("CommandStopIterating").trigger();
    });
    EXPECT_EQ(m_window->iterateSystem(), 1000u);
    EXPECT_EQ(nestedSteps, 0u);
}

TEST_F(FormsTest, ExitDuringARunStopsItFirstThenCloses)
{
    ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
    atTheFirstThousandSteps([this] {
        command("CommandExit").trigger();
        // Exit during a run only asks the run to stop. The window closes after the loop returns,
        // as the checks after the trigger show.
        EXPECT_TRUE(m_window->isVisible()) << "the running loop still uses the model";
    });
    // Starting the run through the command means the trigger returns only after the run and the
    // delayed close have both happened.
    command("CommandIterate").trigger();
    EXPECT_FALSE(m_window->isIterating());
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_window->panelText("Iteration"), "Iteration  1000");
}

TEST_F(FormsTest, TheCloseBoxDuringARunWaitsForTheRunToStop)
{
    ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
    // A close request during a run is held back until the run has stopped, then carried out.
    atTheFirstThousandSteps([this] { m_window->close(); });
    command("CommandIterate").trigger();
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(FormsTest, ExitWhileIdleClosesAtOnce)
{
    command("CommandExit").trigger();
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(FormsTest, OpenAndImportGoThroughTheFileDialogAndCancelDoesNothing)
{
    const std::string vsk = sierpinskiFile();
    const std::string ifs = m_directory.file("pair.ifs");
    // A two-map Fractint-style system, which makes the import visible as a change of
    // hutchinsonCount from 3 to 2.
    std::ofstream(ifs) << "pair {\n .5 0 0 .5 0 0 .5\n .5 0 0 .5 .5 .5 .5\n}\n";

    // A nullopt answer plays the part of Cancel in the recorded file dialog.
    m_ui.queueFileDialogAnswer(std::nullopt);
    command("CommandOpen").trigger();
    EXPECT_EQ(m_window->vesk().filename(), "");

    m_ui.queueFileDialogAnswer(vsk);
    command("CommandOpen").trigger();
    EXPECT_EQ(m_window->vesk().filename(), vsk);
    EXPECT_EQ(m_window->vesk().hutchinsonCount(), 3);

    m_ui.queueFileDialogAnswer(ifs);
    command("CommandImport").trigger();
    EXPECT_EQ(m_window->vesk().hutchinsonCount(), 2);
    EXPECT_EQ(m_window->vesk().filename(), vsk) << "an import keeps the file name";

    const auto dialogs = m_ui.callsOf(UiCallKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_FALSE(dialogs[0].fileDialog.save);
    EXPECT_EQ(dialogs[0].fileDialog.title, "Vesk System");
    EXPECT_EQ(dialogs[0].fileDialog.filter,
              "Vesk files (*.vsk)|*.vsk|Fractint ifs files (*.ifs)|*.ifs|All files (*.*)|*.*||");
    // The dialog proposes "*.vsk" until the model has a name. After that it proposes the model's
    // path, so a cancelled dialog leaves the next proposal unchanged.
    EXPECT_EQ(dialogs[0].fileDialog.initialName, "*.vsk");
    EXPECT_EQ(dialogs[1].fileDialog.initialName, "*.vsk") << "Cancel chose no name";
    EXPECT_EQ(dialogs[2].fileDialog.initialName, vsk);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FormsTest, SaveWithoutAFileNameAsksForOneAndLaterSavesInPlace)
{
    const std::string path = m_directory.file("saved.vsk");
    m_window->vesk().setHutchinson(1, 1, 0.5);

    // Cancelling the dialog leaves the model unnamed and writes no file.
    m_ui.queueFileDialogAnswer(std::nullopt);
    command("CommandSave").trigger();
    EXPECT_FALSE(std::filesystem::exists(path));

    m_ui.queueFileDialogAnswer(path);
    command("CommandSave").trigger();
    ASSERT_TRUE(std::filesystem::exists(path));
    const auto dialogs = m_ui.callsOf(UiCallKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[1].fileDialog.save);

    // Removing the file shows that the next Save really writes again, without asking for a name.
    std::filesystem::remove(path);
    command("CommandSave").trigger();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(m_ui.callsOf(UiCallKind::FileDialog).size(), 2u) << "no dialog for a named model";

    m_ui.queueFileDialogAnswer(m_directory.file("other.vsk"));
    // Save as always asks for a name and, on success, renames the model.
    command("CommandSaveAs").trigger();
    EXPECT_TRUE(std::filesystem::exists(m_directory.file("other.vsk")));
    EXPECT_EQ(m_window->vesk().filename(), m_directory.file("other.vsk"));
}

// A Save as that fails is reported and leaves the model's name, and the
// window's caption, as they were: Save then writes the file last saved, or,
// for a model never saved, asks for a name again.
TEST_F(FormsTest, AFailedSaveAsKeepsTheNameThatSaveWritesTo)
{
    const std::string missing = m_directory.file("no such folder/new.vsk");
    m_ui.queueFileDialogAnswer(missing);
    command("CommandSaveAs").trigger();
    // The failed save leaves the model unnamed, so the Save that follows must ask for a name
    // again. That makes the dialog count 2.
    EXPECT_EQ(m_window->vesk().filename(), "");
    m_ui.queueFileDialogAnswer(std::nullopt);
    command("CommandSave").trigger();
    EXPECT_EQ(m_ui.callsOf(UiCallKind::FileDialog).size(), 2u);

    m_ui.clearCalls();
    const std::string saved = m_directory.file("saved.vsk");
    m_ui.queueFileDialogAnswer(saved);
    command("CommandSaveAs").trigger();
    ASSERT_EQ(m_window->vesk().filename(), saved);
    // Two kinds of failure are tried: a folder that does not exist, and /dev/full, where a write
    // fails because the device reports no space.
    for (const std::string& target : {missing, std::string("/dev/full")}) {
        m_ui.queueFileDialogAnswer(target);
        command("CommandSaveAs").trigger();
        EXPECT_EQ(m_window->vesk().filename(), saved) << target;
        // The sound settings' file name must stay on the last saved name as well.
        EXPECT_EQ(m_window->vesk().sound().filename(), saved) << target;
    }
    EXPECT_EQ(m_window->windowTitle(), "Vesk Music");
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Path not found\n" + m_directory.file("no such folder") +
                                            " was not found.",
                                        "Disk full\nDisk full while accessing /dev/full."}));

    std::filesystem::remove(saved);
    command("CommandSave").trigger();
    EXPECT_TRUE(std::filesystem::exists(saved));
    // Counted since clearCalls: the successful Save as plus the two failed ones. The final Save
    // adds none.
    EXPECT_EQ(m_ui.callsOf(UiCallKind::FileDialog).size(), 3u) << "no dialog for a named model";
}

TEST_F(FormsTest, RenderingAModelNeverSavedAsksForANameFirst)
{
    ClassVesk& vesk = m_window->vesk();
    vesk.sound().setStepCounts(8, 4);
    vesk.sound().setDurationSeconds(0.01);
    const std::string path = m_directory.file("first.vsk");

    m_ui.queueFileDialogAnswer(std::nullopt);
    command("CommandRender").trigger();
    // Cancelling the name dialog leaves the model unnamed, starts no Csound, shows no message and
    // leaves the status panel empty.
    EXPECT_EQ(vesk.filename(), "");
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty()) << "Cancel renders nothing";
    EXPECT_TRUE(messages().empty()) << "and says nothing";
    EXPECT_EQ(m_window->panelText("Status"), "");

    // The chosen name is saved first, and the .ads data is written beside it under the same stem.
    m_ui.queueFileDialogAnswer(path);
    command("CommandRender").trigger();
    EXPECT_EQ(vesk.filename(), path);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_TRUE(std::filesystem::exists(m_directory.file("first.ads")));
    EXPECT_EQ(m_ui.callsOf(UiCallKind::StartCsound).size(), 1u);
    EXPECT_TRUE(messages().empty());

    const auto dialogs = m_ui.callsOf(UiCallKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_TRUE(dialogs[0].fileDialog.save);
    EXPECT_EQ(dialogs[0].fileDialog.title, "Vesk System");

    // Once named, a second render starts Csound again without a dialog.
    command("CommandRender").trigger();
    EXPECT_EQ(m_ui.callsOf(UiCallKind::FileDialog).size(), 2u) << "no dialog for a named model";
    EXPECT_EQ(m_ui.callsOf(UiCallKind::StartCsound).size(), 2u);
}

TEST_F(FormsTest, AModelCsoundCannotPlayIsRefusedBeforeANameIsAskedFor)
{
    // The default model is refused with a message before any name is asked for, so no dialog is
    // recorded and the model stays unnamed.
    command("CommandRender").trigger();
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::FileDialog).empty());
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("at most 50 partials"), std::string::npos) << messages()[0];
    EXPECT_EQ(m_window->vesk().filename(), "");
}

TEST_F(FormsTest, ARenderWhoseFirstSaveFailsRendersNothing)
{
    m_window->vesk().sound().setStepCounts(8, 4);
    m_window->vesk().sound().setDurationSeconds(0.01);
    const std::string path = m_directory.file("missing/first.vsk");
    // The first save fails because the folder is missing, so nothing is rendered and only the path
    // error is shown.
    m_ui.queueFileDialogAnswer(path);
    command("CommandRender").trigger();
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Path not found\n" + m_directory.file("missing") +
                                       " was not found."});
}

TEST_F(FormsTest, NewResetsTheOperatorsOnly)
{
    ASSERT_EQ(m_window->vesk().fileOpen(sierpinskiFile()), 0);
    m_window->iterateSystem(20000);
    const QImage before = m_window->plot().visibleImage();

    // New resets the operators to two blank maps. It keeps the file name, the 64 time steps read
    // from the file, and the plotted image unchanged.
    command("CommandNew").trigger();
    EXPECT_EQ(m_window->vesk().hutchinsonCount(), 2);
    EXPECT_EQ(m_window->vesk().hutchinson(1, 1), 0.0);
    EXPECT_EQ(m_window->vesk().filename(), m_directory.file("sierpinski.vsk"));
    EXPECT_EQ(m_window->vesk().sound().timeStepCount(), 64);
    EXPECT_EQ(m_window->plot().visibleImage(), before);
}

TEST_F(FormsTest, PlayOpensTheSoundFileWithTheDesktopsProgram)
{
    m_window->vesk().setFilename(m_directory.file("tune.vsk"));
    // Play opens the .wav with the model's stem through the shell's "open" verb, so the recorded
    // call shows the path it derived.
    command("CommandPlay").trigger();
    const auto opened = m_ui.callsOf(UiCallKind::ShellExecute);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].verb, "open");
    EXPECT_EQ(opened[0].file, m_directory.file("tune.wav"));
}

TEST_F(FormsTest, PrintingWithoutAPrinterSaysSo)
{
    // The test runs only on machines without a default printer, where printing must end in the
    // "Printer error" message.
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "a default printer is installed; nothing is printed by tests";
    }
    command("CommandPrint").trigger();
    EXPECT_EQ(messages(), std::vector<std::string>{"Printer error"});
}

} // namespace
} // namespace morvane::vesk
