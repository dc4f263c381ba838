/*
 * Tests the note scale dialog through a score window. Each test adds notes, opens the dialog with
 * a menu command, and acts on it inside a modal runner callback, which reads the dialog's result
 * before it closes. Boxes and buttons are found by object names made from their numeric ids.
 * Buttons 1 and 2 end the dialog with results 1 and 2, while buttons 3 and 4 rescale and leave it
 * open. Each test then checks note starts and the extents stored in the score.
 */
#include "framework/widgets/modal_runner.h"
#include "score_window_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <limits>

using namespace morvane;
using namespace morvane::palvero;
using framework::UiCallKind;
using palvero::test_support::ScoreWindowTest;

namespace {

// Ids of the target start range box and the target octave minimum box, the ones the invalid-input
// tests type into.
constexpr int TargetStartRange = 1040;
constexpr int TargetOctaveMinimum = 1032;

// A missing box is reported as a test failure, but null is still returned to the caller.
QLineEdit* box(QDialog& dialog, int id)
{
    auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
    EXPECT_NE(edit, nullptr) << id;
    return edit;
}

std::string textOf(QDialog& dialog, int id)
{
    return box(dialog, id)->text().toStdString();
}

// The assertion only returns from this helper, so a test with a missing button goes on running.
void click(QDialog& dialog, int id)
{
    auto* button = dialog.findChild<QPushButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

class NoteScaleDialogTest : public ScoreWindowTest
{
protected:
    // Opens the dialog from the Score menu and lets `play` act in it; gives
    // the dialog's result.
    int runScaleDialog(const std::function<void(QDialog&)>& play)
    {
        // Stays -1 if the runner's callback is never reached, so a test can tell that the dialog
        // did not open.
        int result = -1;
        const framework::ScopedModalRunner runner([&](QDialog& dialog) {
            play(dialog);
            result = dialog.result();
            return result;
        });
        trigger(32784);
        return result;
    }

    std::vector<double> starts() const
    {
        std::vector<double> values;
        for (const CNote& note : score->data().notes)
            values.push_back(note.start());
        return values;
    }

    // Gives starts 0, 5 and 10 and octaves 7, 8 and 9, so the actual start range is 10 and the
    // octave minimum is 7.
    void addNotes()
    {
        score->noteAdd(1, 0, 1, 7, 60, 0);
        score->noteAdd(2, 5, 2, 8, 70, 0);
        score->noteAdd(3, 10, 3, 9, 80, 0);
    }
};

} // namespace

TEST_F(NoteScaleDialogTest, ShowsTheTargetAndTheLastComputedActualExtent)
{
    addNotes();
    // The dialog should show this stale -1.5 in box 1048 while the score itself is recomputed to
    // 0.
    score->data().actualMinimum.setStart(-1.5); // left by an earlier computation
    runScaleDialog([&](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Note scale");
        // Expected text of the editable target boxes and the first read-only actual boxes as the
        // dialog opens.
        const struct
        {
            int id;
            const char* text;
        } boxes[] = {
            {1029, "1"},     {1039, "4"},   {1030, "0"},    {1040, "240"}, {1031, "0.125"},
            {1041, "4"},     {1032, "6"},   {1042, "6"},    {1033, "36"},  {1043, "48"},
            {1044, "-0.25"}, {1046, "1.5"}, {1048, "-1.5"},
        };
        for (const auto& entry : boxes)
            EXPECT_EQ(textOf(dialog, entry.id), entry.text) << entry.id;
        for (int id : {1029, 1039, 1030, 1040, 1031, 1041, 1032, 1042, 1033, 1043, 1044, 1046})
            EXPECT_FALSE(box(dialog, id)->isReadOnly()) << id;
        for (int id : {1047, 1057, 1048, 1058, 1049, 1059, 1050, 1060, 1051, 1061, 1062, 1064})
            EXPECT_TRUE(box(dialog, id)->isReadOnly()) << id;
        // Opening computed the extent anew without showing it.
        EXPECT_EQ(score->data().actualMinimum.start(), 0);
        click(dialog, 2);
    });
}

TEST_F(NoteScaleDialogTest, ScaleActualToTargetUsesTheTargetTyped)
{
    addNotes();
    const int result = runScaleDialog([&](QDialog& dialog) {
        // With target minimum start 0 and range 120 against the actual range 10, each start s
        // becomes 0 + s * 120 / 10, so 0, 5 and 10 become 0, 60 and 120.
        box(dialog, TargetStartRange)->setText("120");
        click(dialog, 4);
        EXPECT_EQ(starts(), (std::vector<double>{0, 60, 120}));
        EXPECT_EQ(textOf(dialog, 1058), "120"); // the actual start range, refilled
        click(dialog, 2);
    });
    EXPECT_EQ(result, 2);
    // Cancel undoes nothing, and the window refreshed all the same.
    EXPECT_EQ(starts(), (std::vector<double>{0, 60, 120}));
    EXPECT_EQ(score->data().targetRange.start(), 120);
    EXPECT_EQ(title(), "Morvane Palvero " + score->filename() + " 3 notes");
}

TEST_F(NoteScaleDialogTest, ScaleTargetToActualCopiesTheExtent)
{
    addNotes();
    runScaleDialog([&](QDialog& dialog) {
        // Button 3 copies the actual extent into the target boxes: start minimum 0, range 10,
        // fifth field minimum 60, range 20.
        click(dialog, 3);
        EXPECT_EQ(textOf(dialog, 1030), "0");
        EXPECT_EQ(textOf(dialog, 1040), "10");
        EXPECT_EQ(textOf(dialog, 1033), "60");
        EXPECT_EQ(textOf(dialog, 1043), "20");
        click(dialog, 1);
    });
    EXPECT_EQ(score->data().targetRange.start(), 10);
    EXPECT_EQ(score->data().targetMinimum.octave(), 7);
    EXPECT_EQ(starts(), (std::vector<double>{0, 5, 10}));
}

TEST_F(NoteScaleDialogTest, ABadTargetBoxStopsTheScalingButtonsAndOk)
{
    addNotes();
    const int result = runScaleDialog([&](QDialog& dialog) {
        box(dialog, TargetStartRange)->setText("120");
        box(dialog, TargetOctaveMinimum)->setText("x");
        // Rescale-to-target, rescale-to-actual and OK must each show one message, move focus to
        // the bad box and leave the dialog open with result 0.
        for (int button : {4, 3, 1}) {
            recorder.clearCalls();
            click(dialog, button);
            const auto messages = recorder.callsOf(UiCallKind::MessageBox);
            ASSERT_EQ(messages.size(), 1u) << button;
            EXPECT_EQ(messages[0].text, "Please enter a number.");
            EXPECT_EQ(messages[0].caption, "PALVERO");
            EXPECT_EQ(dialog.focusWidget(), box(dialog, TargetOctaveMinimum));
            EXPECT_EQ(dialog.result(), 0);
        }
        // Nothing was rescaled and no target was written.
        EXPECT_EQ(starts(), (std::vector<double>{0, 5, 10}));
        EXPECT_EQ(score->data().targetRange.start(), 240);
        EXPECT_EQ(score->data().targetMinimum.octave(), 6);

        // Once the bad box is fixed, OK takes in both typed values, including the 120 from before.
        box(dialog, TargetOctaveMinimum)->setText("5");
        recorder.clearCalls();
        click(dialog, 1);
        EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(score->data().targetRange.start(), 120);
    EXPECT_EQ(score->data().targetMinimum.octave(), 5);
}

TEST_F(NoteScaleDialogTest, CancelDropsWhatWasTypedSinceTheLastTakingIn)
{
    addNotes();
    runScaleDialog([&](QDialog& dialog) {
        box(dialog, 1029)->setText("3");
        click(dialog, 2);
    });
    EXPECT_EQ(score->data().targetMinimum.instrument(), 1);
}

TEST_F(NoteScaleDialogTest, ActualValuesThatAreNoNumbersDoNotBlockOk)
{
    // An infinite pitch makes the actual octave range infinite.
    score->noteAdd(1, 0, 1, 7, 60, 0);
    // The values shown in the read-only actual boxes are not checked as numbers when OK is
    // pressed.
    score->noteAdd(1, 1, 1, std::numeric_limits<double>::infinity(), 60, 0);
    score->scaleFindActual();
    const int result = runScaleDialog([&](QDialog& dialog) {
        EXPECT_EQ(textOf(dialog, 1060), "inf");
        click(dialog, 1);
    });
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
}

TEST_F(NoteScaleDialogTest, AnEmptyScoreShowsTheUnsetExtentAndRescalesNothing)
{
    runScaleDialog([&](QDialog& dialog) {
        click(dialog, 4);
        // With no notes, the minimum box shows the largest float and the range box shows twice
        // that value, negated.
        EXPECT_EQ(textOf(dialog, 1047), "3.40282346638529e+38");
        EXPECT_EQ(textOf(dialog, 1057), "-6.80564693277058e+38");
        click(dialog, 1);
    });
    EXPECT_EQ(score->noteCount(), 0);
    EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
}
