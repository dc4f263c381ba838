/*
 * Drives the Hutchinson, Markov and music parameter windows through the main window's commands
 * with Qt test events. The input boxes that grid cells open are answered by a ScopedModalRunner,
 * which records the default text of each box and hands out queued answers. Edits are checked
 * against the ClassVesk model, the grid texts and the recorded messages. MusicParametersTest opens
 * the music window in SetUp and then sets the sound to 16 time and 8 pitch steps with one
 * amplitude, so each test can see whether an entry changed them.
 */
#include "forms_test_support.h"
#include "framework/widgets/modal_runner.h"
#include "ifs_composer/forms/form_hutchinson_parameters.h"
#include "ifs_composer/forms/form_markov_parameters.h"
#include "ifs_composer/forms/form_music_parameters.h"
#include "ifs_composer/forms/parameter_grid.h"
#include "ifs_composer/model/class_vesk.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <deque>

namespace morvane::vesk {
namespace {

using framework::ScopedModalRunner;

class ParameterWindowsTest : public test_support::FormsTest
{
protected:
    // Triggers the named menu command, then returns the first child of the main window of that
    // type, or null if there is none.
    template <typename Window> Window* window(const char* command) const
    {
        this->command(command).trigger();
        return m_window->findChild<Window*>();
    }

    // Answers the input boxes in turn, recording the default text each one
    // offered; an answer of nothing cancels.
    ScopedModalRunner answerInputBoxes(std::vector<std::optional<std::string>> answers)
    {
        // The answers are copied into a deque so that each box takes the next one from the front.
        m_answers.assign(answers.begin(), answers.end());
        return ScopedModalRunner([this](QDialog& dialog) {
            // The reference cast throws std::bad_cast if a modal dialog other than an input box
            // appears.
            auto& input = dynamic_cast<QInputDialog&>(dialog);
            EXPECT_EQ(input.labelText(), "Enter new value:");
            m_offered.push_back(input.textValue().toStdString());
            // Once the queue is empty the answer stays empty, so further boxes are cancelled like
            // a nullopt answer.
            std::optional<std::string> answer;
            if (!m_answers.empty()) {
                answer = m_answers.front();
                m_answers.pop_front();
            }
            if (!answer) {
                return static_cast<int>(QDialog::Rejected);
            }
            input.setTextValue(QString::fromStdString(*answer));
            return static_cast<int>(QDialog::Accepted);
        });
    }

    static void clickCell(ParameterGrid& grid, int row, int column)
    {
        // Clicks the centre of the cell in the viewport, which receives the grid's mouse events;
        // row 0 is the fixed header row.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(row, column)).center());
    }

    static std::vector<std::string> rowTexts(const ParameterGrid& grid, int row)
    {
        std::vector<std::string> texts;
        for (int column = 0; column < grid.columnCount(); ++column) {
            texts.push_back(grid.cellText(row, column));
        }
        return texts;
    }

    static QPushButton& button(QWidget& window, const char* name)
    {
        // Looked up by object name and dereferenced without a check, so the name must exist in the
        // window.
        return *window.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // Answers not yet given, and the default texts offered, in the order the boxes opened.
    std::deque<std::optional<std::string>> m_answers;
    std::vector<std::string> m_offered;
};

TEST_F(ParameterWindowsTest, TheHutchinsonGridShowsOneRowPerMap)
{
    // setHutchinson takes the column first: (4, 2) is d of map 2 and (5, 1) is e of map 1.
    m_window->vesk().setHutchinson(4, 2, -0.25);
    m_window->vesk().setHutchinson(5, 1, 1.5);
    auto* hutchinson = window<FormHutchinsonParameters>("CommandHutchinsonParameters");
    ASSERT_NE(hutchinson, nullptr);
    EXPECT_EQ(hutchinson->windowTitle(), "Hutchinson Operator");
    EXPECT_FALSE(hutchinson->isModal());
    EXPECT_TRUE(hutchinson->isVisible());

    ParameterGrid& grid = hutchinson->grid();
    EXPECT_EQ(grid.objectName(), "GridHutchinson");
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(rowTexts(grid, 0), (std::vector<std::string>{"Row", "a", "b", "c", "d", "e", "f"}));
    // Values not below zero are shown with a leading blank and negatives with their sign; a new
    // model has two maps, so three rows with the header.
    EXPECT_EQ(rowTexts(grid, 1),
              (std::vector<std::string>{" 1", " 0", " 0", " 0", " 0", " 1.5", " 0"}));
    EXPECT_EQ(rowTexts(grid, 2),
              (std::vector<std::string>{" 2", " 0", " 0", " 0", "-0.25", " 0", " 0"}));
    EXPECT_NEAR(grid.columnWidth(0) * 1000.0 / grid.columnWidth(1), 600.0, 20.0);
}

TEST_F(ParameterWindowsTest, EditingAHutchinsonCellStoresTheNumberAtTheStartOfTheAnswer)
{
    auto* hutchinson = window<FormHutchinsonParameters>("CommandHutchinsonParameters");
    ParameterGrid& grid = hutchinson->grid();
    ClassVesk& vesk = m_window->vesk();
    // Five answers for five boxes in turn: a number with a unit, "1 2", a cancel, an empty answer
    // and a value beyond a double.
    const auto answers = answerInputBoxes({"0.5 metres", "1 2", std::nullopt, "", "1e999"});

    clickCell(grid, 2, 3);
    // Row 2, column 3 is coefficient c of map 2; 0.5 is stored while the cell keeps the text as
    // typed.
    EXPECT_EQ(vesk.hutchinson(3, 2), 0.5);
    EXPECT_EQ(grid.cellText(2, 3), "0.5 metres");

    // A typed key opens the input box on the current cell, the key unused.
    grid.setCurrentCell(1, 6);
    QTest::keyClick(&grid, Qt::Key_7);
    // "1 2" stores 12, so the blank inside the leading number is skipped.
    EXPECT_EQ(vesk.hutchinson(6, 1), 12.0);
    EXPECT_EQ(grid.cellText(1, 6), "1 2");

    clickCell(grid, 2, 3); // cancelled
    clickCell(grid, 2, 3); // empty
    clickCell(grid, 2, 3); // beyond a double
    // Cancelling, an empty answer and an overflow all keep the stored value and the cell text;
    // only the overflow records a message.
    EXPECT_EQ(vesk.hutchinson(3, 2), 0.5);
    EXPECT_EQ(grid.cellText(2, 3), "0.5 metres");
    EXPECT_EQ(messages(), std::vector<std::string>{"Overflow\n\"1e999\" in row 2, column c is "
                                                   "beyond the range of numbers."});
    // The first two boxes offer " 0" from zero cells; the next three offer the cell's own text
    // "0.5 metres".
    EXPECT_EQ(m_offered,
              (std::vector<std::string>{" 0", " 0", "0.5 metres", "0.5 metres", "0.5 metres"}));

    clickCell(grid, 0, 3); // the fixed row opens nothing
    EXPECT_EQ(m_offered.size(), 5u);
}

// A cell shows what was typed into it, whatever the characters, and offers
// it again as it shows it.
TEST_F(ParameterWindowsTest, ACellKeepsItsTypedTextAsWritten)
{
    auto* hutchinson = window<FormHutchinsonParameters>("CommandHutchinsonParameters");
    ParameterGrid& grid = hutchinson->grid();
    // The answer is UTF-8 text with a non-ASCII sign; the second box is cancelled and only records
    // what it offered.
    const auto answers = answerInputBoxes({"0.5 \xE2\x82\xAC", std::nullopt});
    clickCell(grid, 1, 2);
    clickCell(grid, 1, 2);
    EXPECT_EQ(m_window->vesk().hutchinson(2, 1), 0.5);
    EXPECT_EQ(grid.item(1, 2)->text(), QString::fromUtf8("0.5 €"));
    EXPECT_EQ(grid.cellText(1, 2), "0.5 \xE2\x82\xAC");
    EXPECT_EQ(m_offered, (std::vector<std::string>{" 0", "0.5 \xE2\x82\xAC"}));
}

TEST_F(ParameterWindowsTest, AddingAndDeletingMapsRefillsTheGrid)
{
    ClassVesk& vesk = m_window->vesk();
    vesk.setMarkov(1, 1, 0.5);
    vesk.setHutchinson(1, 2, 0.75);
    auto* hutchinson = window<FormHutchinsonParameters>("CommandHutchinsonParameters");

    button(*hutchinson, "CommandAddTransformation").click();
    EXPECT_EQ(vesk.hutchinsonCount(), 3);
    EXPECT_EQ(hutchinson->grid().rowCount(), 4);
    // The weight set before the window opened is cleared by adding a map.
    EXPECT_EQ(vesk.markov(1, 1), 0.0) << "adding a map clears the weights";

    for (int click = 0; click < 4; ++click) {
        button(*hutchinson, "CommandDeleteTransformation").click();
    }
    // Four deletions from three maps stop at one.
    EXPECT_EQ(vesk.hutchinsonCount(), 1) << "the last map stays";
    EXPECT_EQ(hutchinson->grid().rowCount(), 2);
}

TEST_F(ParameterWindowsTest, TheMenuBringsAnOpenWindowToTheFrontWithoutRereadingTheModel)
{
    auto* first = window<FormHutchinsonParameters>("CommandHutchinsonParameters");
    m_window->vesk().setHutchinsonCount(4);
    // While the window is open the command returns it unchanged: it still shows three rows
    // although the model now has four maps.
    EXPECT_EQ(window<FormHutchinsonParameters>("CommandHutchinsonParameters"), first);
    EXPECT_EQ(first->grid().rowCount(), 3);

    first->close();
    // Processes deferred deletions so that the closed window is not found again by findChild.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* second = window<FormHutchinsonParameters>("CommandHutchinsonParameters");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->grid().rowCount(), 5);

    // After New, reopening shows two rows of zeros.
    command("CommandNew").trigger();
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* third = window<FormHutchinsonParameters>("CommandHutchinsonParameters");
    EXPECT_EQ(rowTexts(third->grid(), 2),
              (std::vector<std::string>{" 2", " 0", " 0", " 0", " 0", " 0", " 0"}));
}

TEST_F(ParameterWindowsTest, TheMarkovGridShowsTheWeightFromColumnToRow)
{
    ClassVesk& vesk = m_window->vesk();
    vesk.setHutchinsonCount(3);
    vesk.setMarkov(1, 2, 0.25); // from map 1 to map 2
    auto* markov = window<FormMarkovParameters>("CommandMarkovOperator");
    ASSERT_NE(markov, nullptr);
    EXPECT_EQ(markov->windowTitle(), "Markov Operator");
    ParameterGrid& grid = markov->grid();
    // The header row has an empty corner and the map numbers; weights show without the leading
    // blank that coefficients get.
    EXPECT_EQ(rowTexts(grid, 0), (std::vector<std::string>{"", " 1", " 2", " 3"}));
    EXPECT_EQ(rowTexts(grid, 2), (std::vector<std::string>{" 2", "0.25", "0", "0"}));

    const auto answers = answerInputBoxes({"0.75"});
    // Row 3, column 1 sets the weight from map 1 to map 3.
    clickCell(grid, 3, 1);
    EXPECT_EQ(vesk.markov(1, 3), 0.75);
    EXPECT_EQ(m_offered, std::vector<std::string>{"0"});
}

TEST_F(ParameterWindowsTest, TheMarkovButtonsSetRowsAllAndNormalise)
{
    ClassVesk& vesk = m_window->vesk();
    vesk.setHutchinsonCount(3);
    auto* markov = window<FormMarkovParameters>("CommandMarkovOperator");
    ParameterGrid& grid = markov->grid();

    // The current cell lies in row 2, so the row button sets map 2's weights.
    grid.setCurrentCell(2, 3);
    button(*markov, "CommandSetRowToUnity").click();
    EXPECT_EQ(rowTexts(grid, 2), (std::vector<std::string>{" 2", "1", "1", "1"}));
    EXPECT_EQ(rowTexts(grid, 1), (std::vector<std::string>{" 1", "0", "0", "0"}));
    EXPECT_EQ(grid.currentRow(), 2) << "the current cell stays";

    button(*markov, "CommandNormalize").click();
    // Normalising divides row 2 by its sum 3, giving 1/3 in each column; row 3, all zero, stays
    // zero.
    EXPECT_EQ(rowTexts(grid, 2),
              (std::vector<std::string>{" 2", "0.3333333333333333", "0.3333333333333333",
                                        "0.3333333333333333"}));
    EXPECT_EQ(rowTexts(grid, 3), (std::vector<std::string>{" 3", "0", "0", "0"}));

    button(*markov, "CommandSetAllToUnity").click();
    for (std::int32_t row = 1; row <= 3; ++row) {
        for (std::int32_t column = 1; column <= 3; ++column) {
            EXPECT_EQ(vesk.markov(column, row), 1.0);
        }
    }
}

class MusicParametersTest : public ParameterWindowsTest
{
protected:
    void SetUp() override
    {
        ParameterWindowsTest::SetUp();
        // The window is opened before the sound is changed, so its boxes show the defaults 240,
        // 2048 and 512 rather than 16 and 8.
        m_music = window<FormMusicParameters>("CommandMusicParameters");
        ASSERT_NE(m_music, nullptr);
        m_sound = &m_window->vesk().sound();
        m_sound->setStepCounts(16, 8);
        m_sound->setAmplitude(3, 2, 4.0);
    }

    QLineEdit& box(const char* name) const
    {
        return *m_music->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    // Types the three boxes and clicks OK, so each entry is taken or refused as one.
    void enter(const char* duration, const char* timeSteps, const char* pitchSteps)
    {
        box("TextDurationSeconds").setText(QString::fromLatin1(duration));
        box("TextTimeStepCount").setText(QString::fromLatin1(timeSteps));
        box("TextPitchStepCount").setText(QString::fromLatin1(pitchSteps));
        button(*m_music, "CommandOK").click();
    }

    FormMusicParameters* m_music = nullptr;
    ClassSound* m_sound = nullptr;
};

TEST_F(MusicParametersTest, TheBoxesShowTheSoundsParametersAsPlainText)
{
    EXPECT_EQ(m_music->windowTitle(), "Music Parameters");
    EXPECT_EQ(box("TextDurationSeconds").text(), "240");
    EXPECT_EQ(box("TextTimeStepCount").text(), "2048");
    EXPECT_EQ(box("TextPitchStepCount").text(), "512");
}

TEST_F(MusicParametersTest, OkTakesTheValuesAndCloses)
{
    // " 4 " with blanks is taken; 16 time steps equal the current count, so the amplitude stays.
    enter("12.5", "16", " 4 ");
    EXPECT_FALSE(m_music->isVisible());
    EXPECT_EQ(m_sound->durationSeconds(), 12.5);
    EXPECT_EQ(m_sound->pitchStepCount(), 4);
    EXPECT_EQ(m_sound->amplitude(3, 2), 4.0) << "the same time steps keep the counts";
}

TEST_F(MusicParametersTest, ANewTimeStepCountIsRoundedAndEmptiesTheGrid)
{
    enter("240", "31.5", "8");
    // 31.5 is rounded to 32, which differs from 16 and so empties the grid.
    EXPECT_EQ(m_sound->timeStepCount(), 32);
    EXPECT_EQ(m_sound->amplitude(3, 2), 0.0);
}

TEST_F(MusicParametersTest, EntriesOutsideTheirRangeAreRefusedByFieldAndChangeNothing)
{
    const std::string durations = "Enter a number greater than 0 and at most 48000.";
    const std::string timeSteps = "Enter a whole number from 1 to 6553.";
    const std::string pitchSteps = "Enter a whole number from 1 to 4096.";
    // Only non-numbers get the "Type mismatch" heading; numbers outside the range name the box and
    // the limits instead.
    const struct
    {
        const char* duration;
        const char* timeSteps;
        const char* pitchSteps;
        std::string message;
        const char* focused;
    } cases[] = {
        {"long", "16", "8",
         "Type mismatch\nTotal duration in seconds: \"long\" is not a number. " + durations,
         "TextDurationSeconds"},
        {"0", "16", "8", "Total duration in seconds: \"0\" is out of range.\n" + durations,
         "TextDurationSeconds"},
        {"48000.5", "16", "8",
         "Total duration in seconds: \"48000.5\" is out of range.\n" + durations,
         "TextDurationSeconds"},
        {"30", "", "8", "Type mismatch\nNumber of time steps: \"\" is not a number. " + timeSteps,
         "TextTimeStepCount"},
        {"30", "99999999999", "8",
         "Number of time steps: \"99999999999\" is out of range.\n" + timeSteps,
         "TextTimeStepCount"},
        {"30", "0.4", "8", "Number of time steps: \"0.4\" is out of range.\n" + timeSteps,
         "TextTimeStepCount"},
        {"30", "6554", "8", "Number of time steps: \"6554\" is out of range.\n" + timeSteps,
         "TextTimeStepCount"},
        {"30", "16", "8 steps",
         "Type mismatch\nNumber of pitch steps: \"8 steps\" is not a number. " + pitchSteps,
         "TextPitchStepCount"},
        {"30", "16", "100000000",
         "Number of pitch steps: \"100000000\" is out of range.\n" + pitchSteps,
         "TextPitchStepCount"},
        {"30", "16", "-1", "Number of pitch steps: \"-1\" is out of range.\n" + pitchSteps,
         "TextPitchStepCount"},
    };
    for (const auto& c : cases) {
        m_ui.clearCalls();
        enter(c.duration, c.timeSteps, c.pitchSteps);
        // Each refusal records one message, keeps the window open, focuses the refused box and
        // leaves every sound value as it was.
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_TRUE(m_music->isVisible());
        EXPECT_EQ(m_music->focusWidget(), &box(c.focused)) << c.message;
        EXPECT_EQ(m_sound->durationSeconds(), 240.0);
        EXPECT_EQ(m_sound->timeStepCount(), 16);
        EXPECT_EQ(m_sound->pitchStepCount(), 8);
        EXPECT_EQ(m_sound->amplitude(3, 2), 4.0);
    }
}

TEST_F(MusicParametersTest, TheLargestValuesOfEachRangeAreTaken)
{
    // The upper limits themselves are taken.
    enter("48000", "6553", "4096");
    EXPECT_FALSE(m_music->isVisible());
    EXPECT_EQ(m_sound->durationSeconds(), 48000.0);
    EXPECT_EQ(m_sound->timeStepCount(), 6553);
    EXPECT_EQ(m_sound->pitchStepCount(), 4096);
}

TEST_F(MusicParametersTest, ReturnInABoxPressesOk)
{
    box("TextPitchStepCount").setText("4");
    QTest::keyClick(&box("TextPitchStepCount"), Qt::Key_Return);
    EXPECT_FALSE(m_music->isVisible());
    EXPECT_EQ(m_sound->pitchStepCount(), 4);
}

TEST_F(MusicParametersTest, CancelClosesAndChangesNothing)
{
    // The typed duration is not taken on Cancel.
    box("TextDurationSeconds").setText("1");
    button(*m_music, "CommandCancel").click();
    EXPECT_FALSE(m_music->isVisible());
    EXPECT_EQ(m_sound->durationSeconds(), 240.0);
}

} // namespace
} // namespace morvane::vesk
