/*
 * Tests DataExchange on a dialog whose controls are found by numeric id. Values written to the
 * controls and read back keep their meaning, and line ends are stored as CR LF. Texts that are not
 * UTF-8 show decoded but keep their original bytes until the user edits them. A box that does not
 * parse is reported once through the recorded UI services and gets the focus, and the exchange
 * ends there, leaving later fields untouched.
 */
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/data_exchange.h"
#include "framework/widgets/template_dialog.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

constexpr const char* Caption = "PROGRAM";

// A dialog with two number boxes, an integer box, a line and a text box.
class ExchangeDialog : public TemplateDialog
{
public:
    ExchangeDialog() : TemplateDialog("Exchange", 100, 60)
    {
        for (int id : {1001, 1002, 1003, 1004}) {
            auto* box = new QLineEdit(this);
            setControlId(*box, id);
            boxes.push_back(box);
        }
        text = new QPlainTextEdit(this);
        setControlId(*text, 1005);
    }

    bool exchange(ExchangeDirection direction)
    {
        // Each call in the chain handles one control by id in the given direction; failed() is
        // true once any of them reported a bad value, and the fields after it are left as they
        // were.
        return !DataExchange(*this, direction, Caption)
                    .number(1001, first)
                    .number(1002, second)
                    .integer(1003, count)
                    .text(1004, name)
                    .text(1005, lines)
                    .failed();
    }

    std::vector<QLineEdit*> boxes;
    QPlainTextEdit* text = nullptr;
    double first = 0.1;
    // The lowest float value: the box shows it with 15 significant digits, so reading it back
    // gives the rounded -3.40282346638529e+38 and not this value.
    double second = -3.4028234663852886e+38;
    std::int32_t count = -7;
    // This byte is not valid UTF-8; the test expects it to show as U+00E9 and to come back
    // unchanged.
    std::string name = "caf\xE9";
    // Stored with CR LF; the text box shows a plain newline instead.
    std::string lines = "f1 0 8 10 1\r\nf2 0 8 10 1";
};

class DataExchangeTest : public ::testing::Test
{
protected:
    // Widgets need a QApplication; a null result means no display, and the test stops there.
    void SetUp() override { ASSERT_NE(ensureApplication(), nullptr); }

    // The recorder is declared before install, so it is built before install refers to it and
    // outlives it; message boxes go to the recorder and not to the screen.
    RecordingUiServices recorder;
    ScopedUiServices install{recorder};
};

TEST_F(DataExchangeTest, ValuesRoundTripThroughTheControls)
{
    ExchangeDialog dialog;
    ASSERT_TRUE(dialog.exchange(ExchangeDirection::ToControls));
    EXPECT_EQ(dialog.boxes[0]->text(), "0.1");
    EXPECT_EQ(dialog.boxes[1]->text(), "-3.40282346638529e+38");
    EXPECT_EQ(dialog.boxes[2]->text(), "-7");
    EXPECT_EQ(dialog.boxes[3]->text(), QString::fromUtf8("caf\u00E9"));
    EXPECT_EQ(dialog.text->toPlainText(), "f1 0 8 10 1\nf2 0 8 10 1");

    // Surrounding spaces and exponent notation are accepted, so " 2.5e3 " reads as 2500; "+12"
    // reads as 12.
    dialog.boxes[0]->setText(" 2.5e3 ");
    dialog.boxes[2]->setText("+12");
    dialog.text->setPlainText("a\nb");
    ASSERT_TRUE(dialog.exchange(ExchangeDirection::FromControls));
    EXPECT_EQ(dialog.first, 2500.0);
    // second was never edited, so it comes back as the 15-digit text that was shown, not as the
    // original double.
    EXPECT_EQ(dialog.second, -3.40282346638529e+38);
    EXPECT_EQ(dialog.count, 12);
    EXPECT_EQ(dialog.name, "caf\xE9");
    // The plain newline from the text box is stored back as CR LF.
    EXPECT_EQ(dialog.lines, "a\r\nb");
    EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
}

TEST_F(DataExchangeTest, TextsShowAsUtf8AndKeepTheirBytesUntilEdited)
{
    ExchangeDialog dialog;
    dialog.name = "Lieder f\xC3\xBCr Anna/Abendst\xE4ndchen.mid";
    dialog.lines = "; f\xFCr Anna\r\nf1 0 8 10 1";
    ASSERT_TRUE(dialog.exchange(ExchangeDirection::ToControls));
    EXPECT_EQ(dialog.boxes[3]->text(), QString::fromUtf8("Lieder für Anna/Abendständchen.mid"));
    EXPECT_EQ(dialog.text->toPlainText(), QString::fromUtf8("; für Anna\nf1 0 8 10 1"));

    // Unedited controls give back the original non-UTF-8 bytes, not the UTF-8 of the text they
    // showed.
    ASSERT_TRUE(dialog.exchange(ExchangeDirection::FromControls));
    EXPECT_EQ(dialog.name, "Lieder f\xC3\xBCr Anna/Abendst\xE4ndchen.mid");
    EXPECT_EQ(dialog.lines, "; f\xFCr Anna\r\nf1 0 8 10 1");

    // Once edited, the whole name is stored as the UTF-8 of the box's text, while the untouched
    // text box still keeps its bytes.
    dialog.boxes[3]->setText(QString::fromUtf8("Lieder für Anna/Ständchen.mid"));
    ASSERT_TRUE(dialog.exchange(ExchangeDirection::FromControls));
    EXPECT_EQ(dialog.name, "Lieder f\xC3\xBCr Anna/St\xC3\xA4ndchen.mid");
    EXPECT_EQ(dialog.lines, "; f\xFCr Anna\r\nf1 0 8 10 1");
}

TEST_F(DataExchangeTest, ABadBoxIsReportedOnceGetsTheFocusAndStopsTheExchange)
{
    // Empty text, trailing junk and "inf" fail as numbers; a fraction and 2147483648, one past the
    // int32 maximum, fail as integers.
    const struct
    {
        int badBox;
        const char* text;
        const char* message;
    } cases[] = {
        {0, "x", "Please enter a number."},     {0, "", "Please enter a number."},
        {1, "1.5q", "Please enter a number."},  {1, "inf", "Please enter a number."},
        {2, "1.5", "Please enter an integer."}, {2, "2147483648", "Please enter an integer."},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.text);
        recorder.clearCalls();
        ExchangeDialog dialog;
        dialog.exchange(ExchangeDirection::ToControls);
        for (QLineEdit* box : dialog.boxes)
            box->setText("5");
        // The name box is changed so that an unchanged name afterwards proves it was not read.
        dialog.boxes[3]->setText("changed");
        // The bad text goes in last, overwriting the 5 set above for that one box.
        dialog.boxes[static_cast<std::size_t>(entry.badBox)]->setText(entry.text);

        EXPECT_FALSE(dialog.exchange(ExchangeDirection::FromControls));
        const auto messages = recorder.callsOf(UiCallKind::MessageBox);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, entry.message);
        EXPECT_EQ(messages[0].caption, Caption);
        EXPECT_EQ(messages[0].buttons, MessageBoxButtons::Ok);
        EXPECT_EQ(messages[0].icon, MessageBoxIcon::Exclamation);
        EXPECT_EQ(dialog.focusWidget(), dialog.boxes[static_cast<std::size_t>(entry.badBox)]);
        // Nothing after the bad box was taken.
        EXPECT_EQ(dialog.name, "caf\xE9");
        // What came before it was.
        EXPECT_EQ(dialog.first, entry.badBox == 0 ? 0.1 : 5.0);
    }
}

} // namespace
} // namespace morvane::framework
