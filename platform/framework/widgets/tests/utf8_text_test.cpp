/*
 * Tests the conversion between 8-bit strings and QString, and the kept-text helpers built on it.
 * The first test pairs raw bytes with the text they must show: valid UTF-8 decodes as written, and
 * any other byte shows as its Latin-1 character. The second test gives six kinds of control the
 * same cases through a TextControl of callbacks. Each control must give back the bytes it was set
 * with until text is typed into it, and the typed text's UTF-8 after that. The third test checks
 * which bytes keptPath keeps when a proposed path is replaced by one the user chose.
 */
#include "framework/widgets/application.h"
#include "framework/widgets/kept_text.h"
#include "framework/widgets/utf8_text.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace morvane::framework {
namespace {

using namespace std::string_literals;

// Qt's own UTF-8 encoding of the text, the reference that fromQString is compared against.
std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

TEST(Utf8Text, ValidUtf8ShowsAsWrittenAndEveryOtherByteAsLatin1)
{
    const struct
    {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"", u""_qs},
        {"Score00.osc", u"Score00.osc"_qs},
        {"Lieder f\xC3\xBCr Anna/St\xC3\xA4ndchen.osc", u"Lieder für Anna/Ständchen.osc"_qs},
        {"\xE2\x82\xAC \xF0\x9D\x84\x9E", u"€ 𝄞"_qs},
        {"a\0b"s, QStringView(u"a\0b", 3).toString()},
        // Bytes that are not UTF-8 are Latin-1, one character each ...
        {"caf\xE9", u"café"_qs},
        {"\xFF\xFE", u"ÿþ"_qs},
        {"\x80", u"\u0080"_qs},
        // ... sequences cut short, overlong, surrogates and beyond U+10FFFF too ...
        {"\xC3", u"Ã"_qs},
        {"\xC3(", u"Ã("_qs},
        {"\xF0\x9F\x8E", u"ð\u009F\u008E"_qs},
        {"\xC0\xAF", u"À¯"_qs},
        {"\xED\xA0\x80", u"í\u00A0\u0080"_qs},
        {"\xF4\x90\x80\x80", u"ô\u0090\u0080\u0080"_qs},
        // ... while the valid sequences around them stay UTF-8.
        {"Lieder f\xC3\xBCr Anna/Abendst\xE4ndchen.osc", u"Lieder für Anna/Abendständchen.osc"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Each byte becomes at most one QChar unless it belongs to a valid sequence. For example,
        // "\xF0\x9F\x8E" lacks its fourth byte, so it shows as three Latin-1 characters.
        EXPECT_EQ(toQString(c.bytes), c.shown);
        // What Qt gives back is UTF-8: the same bytes for text that was UTF-8.
        EXPECT_EQ(fromQString(c.shown), utf8(c.shown));
    }
    // Valid UTF-8 survives the round trip unchanged. Latin-1 bytes do not: "caf\xE9" shows as
    // "café", and that comes back as "caf\xC3\xA9". This is why controls keep their bytes.
    EXPECT_EQ(fromQString(toQString("Lieder f\xC3\xBCr Anna")), "Lieder f\xC3\xBCr Anna");
}

// One kind of control that shows 8-bit text, as a test drives it.
struct TextControl
{
    // Names the control in failure traces.
    const char* kind;
    // Hands the control bytes through the kept-text setter for its kind.
    std::function<void(std::string_view)> set;
    // The text Qt shows, read with the control's plain Qt getter.
    std::function<QString()> shown;
    // Stands in for the user editing: it sets text through Qt's own setter, bypassing the kept
    // bytes.
    std::function<void(const QString&)> type;
    // Reads bytes back through the kept-text getter.
    std::function<std::string()> get;
};

// Every control is created as a child of parent, which deletes it. The lambdas capture raw
// pointers, so they are only usable while parent lives.
std::vector<TextControl> textControls(QWidget& parent)
{
    auto* line = new QLineEdit(&parent);
    auto* lines = new QPlainTextEdit(&parent);
    auto* combo = new QComboBox(&parent);
    // Made editable so that setEditText and currentText act on typed text rather than only on list
    // entries.
    combo->setEditable(true);
    auto* input = new QInputDialog(&parent);
    auto* list = new QListWidget(&parent);
    auto* table = new QTableWidget(1, 1, &parent);
    // Puts an item in the single cell so that item(0, 0) is never null in the callbacks below.
    table->setItem(0, 0, new QTableWidgetItem);
    // Creates the list's item through addKeptItem on first use; later calls reuse item 0.
    const auto listItem = [list] {
        if (list->count() == 0)
            addKeptItem(*list, "");
        return list->item(0);
    };
    return {
        {"line edit", [=](std::string_view bytes) { setKeptText(*line, bytes); },
         [=] { return line->text(); }, [=](const QString& text) { line->setText(text); },
         [=] { return keptText(*line); }},
        {"text box", [=](std::string_view bytes) { setKeptText(*lines, bytes); },
         [=] { return lines->toPlainText(); },
         [=](const QString& text) { lines->setPlainText(text); }, [=] { return keptText(*lines); }},
        {"combo box", [=](std::string_view bytes) { setKeptEditText(*combo, bytes); },
         [=] { return combo->currentText(); },
         [=](const QString& text) { combo->setEditText(text); },
         [=] { return keptCurrentText(*combo); }},
        {"input dialog", [=](std::string_view bytes) { setKeptTextValue(*input, bytes); },
         [=] { return input->textValue(); },
         [=](const QString& text) { input->setTextValue(text); },
         [=] { return keptTextValue(*input); }},
        {"list item", [=](std::string_view bytes) { setKeptText(*listItem(), bytes); },
         [=] { return listItem()->text(); },
         [=](const QString& text) { listItem()->setText(text); },
         [=] { return keptText(*listItem()); }},
        {"grid cell", [=](std::string_view bytes) { setKeptText(*table->item(0, 0), bytes); },
         [=] { return table->item(0, 0)->text(); },
         [=](const QString& text) { table->item(0, 0)->setText(text); },
         [=] { return keptText(*table->item(0, 0)); }},
    };
}

TEST(KeptText, AControlGivesBackItsBytesUntilEditedAndThenUtf8)
{
    // Widgets cannot be created without an application, so the test stops here if none exists.
    ASSERT_NE(ensureApplication(), nullptr);
    // A folder whose name is valid UTF-8. It is joined to file names that are UTF-8, Latin-1 or
    // ASCII.
    const std::string folder = "/home/anna/Lieder f\xC3\xBCr Anna/";
    const struct
    {
        std::string bytes;
        // Nothing where controls differ.
        std::optional<QString> shown;
        // Text typed after setting the bytes, or nothing when the control is left unedited.
        std::optional<QString> typed;
        // The bytes get must return. Typed text comes back as UTF-8, e.g.
        // "Abendst\xC3\xA4ndchen.mid" after the kept Latin-1 "\xE4" name was retyped.
        std::string back;
    } cases[] = {
        {"take1.wav", u"take1.wav"_qs, std::nullopt, "take1.wav"},
        {folder + "St\xC3\xA4ndchen.wav", u"/home/anna/Lieder für Anna/Ständchen.wav"_qs,
         std::nullopt, folder + "St\xC3\xA4ndchen.wav"},
        {"Abendst\xE4ndchen.wav", u"Abendständchen.wav"_qs, std::nullopt, "Abendst\xE4ndchen.wav"},
        {folder + "Abendst\xE4ndchen.wav", u"/home/anna/Lieder für Anna/Abendständchen.wav"_qs,
         std::nullopt, folder + "Abendst\xE4ndchen.wav"},
        // A byte that a text box gives back as a blank.
        {"a\xA0"
         "b",
         std::nullopt, std::nullopt,
         "a\xA0"
         "b"},
        {"Abendst\xE4ndchen.wav", u"Abendständchen.wav"_qs, u"Abendlied.wav"_qs, "Abendlied.wav"},
        {folder + "Abendst\xE4ndchen.wav", u"/home/anna/Lieder für Anna/Abendständchen.wav"_qs,
         u"/home/anna/Lieder für Anna/Abendständchen.mid"_qs, folder + "Abendst\xC3\xA4ndchen.mid"},
        {"take1.wav", u"take1.wav"_qs, u""_qs, ""},
    };
    // Lives on the stack across both loops, so all controls stay valid for every case.
    QWidget parent;
    for (const TextControl& control : textControls(parent)) {
        // The cases reuse one control, so set must replace bytes kept or typed in the previous
        // case.
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(control.kind) + " " + c.bytes);
            control.set(c.bytes);
            // Skipped where kinds of control show the text differently, as with the "\xA0" case.
            if (c.shown) {
                EXPECT_EQ(control.shown(), *c.shown);
            }
            if (c.typed)
                control.type(*c.typed);
            // An empty typed text must give back empty bytes, not the bytes set before.
            EXPECT_EQ(control.get(), c.back);
        }
    }
}

// keptPath gets the chosen path as Qt text and the proposed path as bytes. The expected paths keep
// the proposed bytes where the choice still shows the same folders, and use UTF-8 for the rest.
TEST(KeptText, AChosenPathKeepsTheBytesOfWhatWasProposed)
{
    // Its file name holds the Latin-1 byte "\xE4", shown as "ä".
    const std::string proposed = "/home/anna/Alte Lieder/Abendst\xE4ndchen.osc";
    // A folder named in Latin-1. The third case keeps its "\xE9" while the new file name becomes
    // UTF-8.
    const std::string oldFolder = "/home/anna/Alt\xE9/";
    const struct
    {
        std::string proposed;
        QString chosen;
        std::string path;
    } cases[] = {
        {proposed, u"/home/anna/Alte Lieder/Abendständchen.osc"_qs, proposed},
        {proposed, u"/home/anna/Alte Lieder/Ständchen.osc"_qs,
         "/home/anna/Alte Lieder/St\xC3\xA4ndchen.osc"},
        {oldFolder + "x.osc", u"/home/anna/Alté/Ständchen.osc"_qs,
         oldFolder + "St\xC3\xA4ndchen.osc"},
        {oldFolder + "x.osc", u"/home/anna/Lieder für Anna/x.osc"_qs,
         "/home/anna/Lieder f\xC3\xBCr Anna/x.osc"},
        {"", u"/home/anna/Lieder für Anna/x.osc"_qs, "/home/anna/Lieder f\xC3\xBCr Anna/x.osc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // An empty proposal, as in the last case, leaves only the UTF-8 of the choice.
        EXPECT_EQ(keptPath(c.chosen, c.proposed), c.path);
    }
}

} // namespace
} // namespace morvane::framework
