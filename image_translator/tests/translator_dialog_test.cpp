/*
 * Exercises CTranslatorDlg through its own controls: each test types into line edits found by
 * control id, clicks buttons, and then checks three things. These are the message boxes and other
 * requests recorded by m_ui, the dispatch calls that reached the recording score attached to the
 * driver, and the files written into the per-test working directory. Before each test the fixture
 * puts a 4×3 picture on the clipboard. It also installs an event pump: its pump hook runs
 * m_duringPump, so a test can act from inside a running translation, and its pause hook records
 * requested waits instead of sleeping. Fixture members are built in declaration order, so the
 * application and services exist before the dialog.
 */
#include "framework/installed_files.h"
#include "framework/quit_request.h"
#include "framework/render_lock.h"
#include "framework/tests/untouched_files.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/program_icon.h"
#include "glimvarn_test_support.h"
#include "score_driver.h"
#include "translator_dialog.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::glimvarn;
using framework::UiCallKind;
using test_support::Canvas;
using test_support::RecordingScore;
using test_support::rgb;
namespace fs = std::filesystem;

namespace {

// These ids must equal the ones the dialog gives its widgets, because every lookup below goes
// through findControl by id.
enum Control
{
    SelectTemplate = 1004,
    Score = 1005,
    SelectOutput = 1006,
    Template = 1007,
    ViewScore = 1008,
    Voices = 1009,
    Divisions = 1010,
    Duration = 1011,
    Columns = 1012,
    Notes = 1013,
    Instruments = 1014,
    Additive = 1015,
    Output = 1016,
    Play = 1017,
};

// The main dialog over a score stand-in that records what it is asked,
// with a clipboard that holds a small picture: a red bar on row 1 of 3,
// columns 1 and 2 of 4.
class TranslatorDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Four columns by three rows, so the Columns box and the note timing in the tests below
        // follow from this size.
        Canvas canvas(4, 3);
        canvas.bar(1, 1, 2, rgb(255, 0, 0));
        QGuiApplication::clipboard()->setImage(canvas.image());
        // From here on every call the dialog makes through m_driver is recorded in m_score, which
        // the tests read and program directly.
        m_driver.attach(automation::Ref<automation::Dispatch>::share(m_score));
        // The first hook runs each time a translation reports progress and pumps events; the
        // second receives the pauses the additive path asks for, as counts of milliseconds.
        m_dialog->setEventPump(
            {[this] {
                 if (m_duringPump)
                     m_duringPump();
             },
             [this](std::chrono::milliseconds pause) { m_pauses.push_back(pause.count()); }});
    }

    // Looks up the line edit by control id; the helpers below all go through this lookup and its
    // button counterpart.
    QLineEdit* box(int id) const { return framework::findControl<QLineEdit>(*m_dialog, id); }
    QPushButton* button(int id) const { return framework::findControl<QPushButton>(*m_dialog, id); }
    std::string text(int id) const { return box(id)->text().toStdString(); }
    void type(int id, const char* text) { box(id)->setText(text); }
    void click(int id) { button(id)->click(); }
    // Only message box texts, in the order shown, so tests can compare the whole sequence of what
    // the user was told.
    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : m_ui.callsOf(UiCallKind::MessageBox))
            texts.push_back(call.text);
        return texts;
    }

    // The widgets need the application before anything else is made.
    const bool m_withApplication = framework::ensureApplication() != nullptr;
    // Relative paths such as song.ads land here, which lets tests check that a refused command
    // left it empty.
    test_support::WorkingDirectory m_directory;
    framework::RecordingUiServices m_ui;
    // Installs m_ui as the services the dialog uses for message boxes, file dialogs, help and
    // Csound starts; declared after m_ui so it is built after it.
    framework::ScopedUiServices m_installed{m_ui};
    RecordingScore* m_score = new RecordingScore;
    client::CScoreDriver m_driver;
    // Built last, after the driver it uses; its constructor already shows the default values in
    // the boxes.
    std::unique_ptr<CTranslatorDlg> m_dialog = std::make_unique<CTranslatorDlg>(m_driver);
    // Left empty unless a test sets it, so the pump then does nothing.
    std::function<void()> m_duringPump;
    std::vector<long> m_pauses;
};

} // namespace

TEST_F(TranslatorDialog, ANewStartShowsTheDefaults)
{
    EXPECT_EQ(m_dialog->windowTitle(), "Translate bitmap on clipboard into music");
    const QImage icon = framework::programIcon("glimvarn").pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(m_dialog->windowIcon().pixmap(16, 16).toImage(), icon);
    // The defaults the constructor puts into the boxes; Template and Output start empty.
    const std::pair<int, const char*> boxes[] = {
        {Voices, "4"},  {Instruments, "4"}, {Divisions, "12"}, {Duration, "240"},
        {Columns, "0"}, {Notes, "0"},       {Template, ""},    {Output, ""},
    };
    for (const auto& [id, shown] : boxes)
        EXPECT_EQ(text(id), shown) << id;
    // The two counters are filled in by translations only, never typed.
    EXPECT_TRUE(box(Columns)->isReadOnly());
    EXPECT_TRUE(box(Notes)->isReadOnly());
    const std::pair<int, const char*> buttons[] = {
        {SelectTemplate, "Select template &file"},
        {SelectOutput, "Select output file"},
        {Score, "&Csound score/Midi file"},
        {Additive, "Csound &additive synthesis"},
        {ViewScore, "View &score"},
        {Play, "&Play soundfile"},
    };
    for (const auto& [id, caption] : buttons)
        EXPECT_EQ(button(id)->text().toStdString(), caption) << id;
}

// Four seconds over the 4 columns; the red bar on columns 1 and 2 is expected to give a single
// note that starts at 1 and lasts 2.
TEST_F(TranslatorDialog, ScoreTranslationSendsTheNotesAndShowsTheScore)
{
    type(Template, "template.osc");
    type(Duration, "4");
    click(Score);

    EXPECT_TRUE(messages().empty());
    // With no output typed, the default score file name is used and written back into the box.
    EXPECT_EQ(text(Output), "Glimvarn.osc");
    EXPECT_EQ(text(Columns), "4");
    EXPECT_EQ(text(Notes), "1");
    // The order the dialog keeps: name the score, reset its note count, add the notes, then open
    // the score window.
    EXPECT_EQ(m_score->ids(),
              (std::vector<automation::DispId>{RecordingScore::Filename, RecordingScore::NoteCount,
                                               RecordingScore::NoteAdd, RecordingScore::DoModal}));
    EXPECT_EQ(m_score->texts(RecordingScore::Filename), std::vector<std::string>{"Glimvarn.osc"});
    // Call 1 is NoteCount, set to zero before any note is added.
    EXPECT_EQ(m_score->calls()[1].arguments.at(0).i4(), 0);
    ASSERT_EQ(m_score->notes().size(), 1u);
    // The fields are read in the order the dialog passes them to noteAdd: instrument, start,
    // length, octave, decibels, pan.
    const std::vector<double> note = m_score->notes()[0];
    EXPECT_EQ(note[0], 1.0);
    EXPECT_EQ(note[1], 1.0);
    EXPECT_EQ(note[2], 2.0);
    EXPECT_EQ(note[3], 9.0);
    // Decibels come from floating-point arithmetic, so only nearness is checked.
    EXPECT_NEAR(note[4], 26.0, 1e-12);
    EXPECT_EQ(note[5], 0.0);
}

// The picture is present, so the refusal comes from the empty template path; it returns before the
// default output name is filled in.
TEST_F(TranslatorDialog, ScoreTranslationNeedsATemplateAndAPicture)
{
    click(Score);
    EXPECT_EQ(messages(), std::vector<std::string>{"You did not provide the required filenames."});
    EXPECT_TRUE(m_score->calls().empty());
    EXPECT_EQ(text(Output), "");
}

// Each case leaves the clipboard in a different unusable state, and both translation paths are
// tried on it.
TEST_F(TranslatorDialog, EveryClipboardFailureIsToldAndTouchesNothing)
{
    type(Template, "template.osc");
    QClipboard* clipboard = QGuiApplication::clipboard();
    struct Case
    {
        std::function<void()> fill;
        const char* score;
        const char* additive;
    };
    // The last failure's wording differs by one word between the score and additive paths, as
    // clipboardFailureText gives it.
    const Case cases[] = {
        {[&] { clipboard->clear(); }, "Sorry, there is no screen shot on the clipboard.",
         "Sorry, there is no screen shot on the clipboard."},
        {[&] { clipboard->setText("text"); }, "Sorry, the clipboard does not contain a bitmap.",
         "Sorry, the clipboard does not contain a bitmap."},
        {[&] { clipboard->setImage(QImage(2, 2, QImage::Format_Indexed8)); },
         "Sorry, the clipboard does not contain a palette.",
         "Sorry, the clipboard does not contain a palette."},
        {[&] { clipboard->setImage(QImage(100'000'000, 1, QImage::Format_Mono)); },
         "Could not create a compatible device context.",
         "Could not create compatible device context."},
    };
    for (const Case& c : cases) {
        c.fill();
        // Cleared per case, so messages() holds only this case's two boxes.
        m_ui.clearCalls();
        click(Score);
        click(Additive);
        EXPECT_EQ(messages(), (std::vector<std::string>{c.score, c.additive}));
        for (const auto& call : m_ui.callsOf(UiCallKind::MessageBox)) {
            EXPECT_EQ(call.caption, "Glimvarn");
            EXPECT_EQ(call.buttons, framework::MessageBoxButtons::Ok);
        }
    }
    EXPECT_TRUE(m_score->calls().empty());
    // Both paths return before writing or starting anything.
    EXPECT_TRUE(fs::is_empty(m_directory.path()));
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
}

// Boxes are taken in the order Output, Voices, Instruments, Notes, Columns, Divisions, Template,
// Duration, so "twelve" in Divisions stops the exchange before Template.
TEST_F(TranslatorDialog, ABadBoxIsToldAndTheTranslationGoesOnWithTheValuesTakenBefore)
{
    type(Template, "template.osc");
    type(Output, "mine.osc");
    type(Voices, "0");
    type(Divisions, "twelve");
    type(Duration, "4");
    // Output and Voices were taken before the bad box; the template path stays empty, hence the
    // second message.
    click(Score);
    // The boxes after the bad one are not taken, the template among them.
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Please enter a number.",
                                        "You did not provide the required filenames."}));
    EXPECT_TRUE(m_score->calls().empty());

    m_ui.clearCalls();
    // Now every box is taken, including the template and Voices of 0.
    type(Divisions, "12");
    click(Score);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(m_score->texts(RecordingScore::Filename), std::vector<std::string>{"mine.osc"});
    // No voices, no notes.
    EXPECT_TRUE(m_score->notes().empty());
    // Taking the boxes and writing them back leaves the typed Duration as it was.
    EXPECT_EQ(text(Duration), "4");
}

// Checks three things from inside the pump: every button is disabled, a click on Score then starts
// nothing, and a reject is only held until the run ends.
TEST_F(TranslatorDialog, ATranslationCannotRunAgainFromItsOwnPumpAndClosingWaitsForIt)
{
    type(Template, "template.osc");
    int pumps = 0;
    // Runs on each progress report while the translation is in progress.
    m_duringPump = [&] {
        ++pumps;
        for (const int id : {Score, Additive, ViewScore, Play, SelectTemplate, SelectOutput})
            EXPECT_FALSE(button(id)->isEnabled()) << id;
        // The button is disabled, so this click must not start a nested translation.
        click(Score);
        // done() sees a command running and keeps the result as pending instead of closing now.
        m_dialog->reject();
    };
    // Cleared first, so IdCancel below can only come from the held reject.
    m_dialog->setResult(0);
    click(Score);
    // The translation goes on to its end after the reject, with one pump per report.
    EXPECT_EQ(pumps, 4);
    // The notes went out, then the dialog ended without opening the score window.
    EXPECT_EQ(m_score->notes().size(), 1u);
    // runWithButtonsDisabled returns false when a result was pending, so doModal is skipped.
    EXPECT_EQ(m_score->countOf(RecordingScore::DoModal), 0u);
    EXPECT_EQ(m_dialog->result(), framework::IdCancel);
    // The scope guard in runWithButtonsDisabled enables the buttons again once work ends.
    EXPECT_TRUE(button(Score)->isEnabled());
}

// A throwing NoteAdd escapes translateToNotes and reaches runCommand, which reports it with the
// stop icon instead of the plain one.
TEST_F(TranslatorDialog, AFailedScoreCallIsReportedWithAStopIcon)
{
    m_score->fail(RecordingScore::NoteAdd);
    type(Template, "template.osc");
    click(Score);
    const auto boxes = m_ui.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Internal application error.");
    EXPECT_EQ(boxes[0].icon, framework::MessageBoxIcon::Stop);
    // The guard re-enables the buttons even though the work threw, and doModal is never reached.
    EXPECT_TRUE(button(Score)->isEnabled());
    EXPECT_EQ(m_score->countOf(RecordingScore::DoModal), 0u);
}

TEST_F(TranslatorDialog, AdditiveSynthesisWritesTheFilesAndStartsCsound)
{
    // The ".ads" extension is stripped into the base name that the three files and the wave file
    // share.
    type(Output, "song.ads");
    type(Duration, "0.5");
    click(Additive);

    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(text(Output), "song");
    // The Columns box shows the count of partials written, one for each of the picture's 3 rows.
    EXPECT_EQ(text(Columns), "3");
    // The expected size is 3 rows, each taking 8 bytes for every one of the 4 columns plus 8 more.
    EXPECT_EQ(fs::file_size("song.ads"), 3u * (8 * 4 + 8));
    EXPECT_EQ(test_support::readFile("song.sco"), "i 1 0 0.500000 8.0 80.0\n");
    EXPECT_TRUE(fs::is_regular_file("song.orc"));
    // One pause of 1000 ms from the render start, taken through the pump so the window keeps
    // handling events.
    EXPECT_EQ(m_pauses, std::vector<long>{1000});
    const auto starts = m_ui.callsOf(UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u);
    // The wave file is named from the base name, and the orchestra and score files are passed
    // after it.
    EXPECT_EQ(starts[0].argv, (std::vector<std::string>{"CSOUND.EXE", "-WHRo", "song.wav",
                                                        "song.orc", "song.sco"}));
    EXPECT_TRUE(starts[0].fixedLoudness) << "no loudness for the user to lower";
    // The additive path never touches the score server.
    EXPECT_TRUE(m_score->calls().empty());

    // An empty output path gives the program's own name.
    type(Output, "");
    // additiveBaseName turns the empty path into the program's name.
    click(Additive);
    EXPECT_EQ(text(Output), "Glimvarn");
    EXPECT_TRUE(fs::is_regular_file("Glimvarn.ads"));
}

TEST_F(TranslatorDialog, AnOutputTypedIntoAUtf8FolderIsWrittenThereAndShownAsTyped)
{
    // The folder name holds non-ASCII UTF-8 bytes, to check that the path is neither re-encoded on
    // disk nor in the box.
    const std::string folder = "Lieder f\xC3\xBCr Anna";
    fs::create_directory(folder);
    box(Output)->setText(QString::fromUtf8(folder + "/St\xC3\xA4ndchen.ads"));
    type(Duration, "0.5");
    click(Additive);

    EXPECT_TRUE(messages().empty());
    // Only the extension is removed; the folder part stays as typed.
    EXPECT_EQ(box(Output)->text(), QString::fromUtf8(folder + "/St\xC3\xA4ndchen"));
    EXPECT_TRUE(fs::is_regular_file(folder + "/St\xC3\xA4ndchen.ads"));
    const auto starts = m_ui.callsOf(UiCallKind::StartCsound);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].file, folder + "/St\xC3\xA4ndchen.wav");
}

// While Csound still renders song.wav it reads the three files: another
// render of it is refused before it writes them.
TEST_F(TranslatorDialog, ARenderRefusedWhileTheSoundFileIsRenderedWritesNothing)
{
    type(Output, "song.ads");
    type(Duration, "0.5");
    click(Additive);
    ASSERT_EQ(m_ui.callsOf(UiCallKind::StartCsound).size(), 1u);
    const std::vector<std::string> files = {"song.ads", "song.orc", "song.sco"};
    // The files' states from the first render, compared at the end to prove the refused render
    // rewrote none of them.
    const auto before = framework::test_support::agedFileStates(files);
    // Holding the lock on song.wav makes it look like a render that is still writing it.
    const framework::RenderLock runningRender = framework::RenderLock::take("song.wav");
    // The test's own lock must be granted, so the refusal below comes from it.
    ASSERT_FALSE(runningRender.busy());
    m_ui.clearCalls();
    m_pauses.clear();

    // A different picture and Duration, so any rewrite would change the files' contents.
    QGuiApplication::clipboard()->setImage(Canvas(5, 4).image());
    type(Duration, "0.25");
    click(Additive);

    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("still being written"), std::string::npos) << shown[0];
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    // The refusal happens before the render start, so no pause is asked for.
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_EQ(framework::test_support::fileStates(files), before);
    // The guard enables the buttons again after the early return.
    EXPECT_TRUE(button(Additive)->isEnabled());
}

// Each image or Duration is refused by additiveRenderRefusal with a message that quotes the limit
// broken and, where one exists, a value that would pass.
TEST_F(TranslatorDialog, AnImageCsoundCannotPlayIsRefusedBeforeAnythingIsWritten)
{
    const struct
    {
        std::int32_t width;
        std::int32_t height;
        const char* duration;
        const char* message;
    } cases[] = {
        {4, 768, "0.5",
         "Csound's additive synthesis reads at most 50 partials, one for each row of the image, "
         "and the image on the clipboard has 768 rows. Crop or shrink the image to 50 rows or "
         "fewer and copy it again."},
        {1, 3, "0.5",
         "Csound's additive synthesis needs at least 2 columns of the image to play, and the "
         "image on the clipboard has 1. Copy an image of 2 columns or more."},
        {4, 3, "240",
         "At a Duration of 240 seconds the image's 4 columns play too slowly for Csound's "
         "additive synthesis to move: set the Duration to at most 0.92 seconds, or copy an image "
         "of at least 1034 columns."},
        // No image is wide enough: wider ones are squeezed into the same time.
        {4000, 1, "1000",
         "At a Duration of 1000 seconds the image's 4000 columns play too slowly for Csound's "
         "additive synthesis to move: set the Duration to at most 761.01 seconds."},
        {4, 3, "0",
         "A Duration of 0 seconds is too short for Csound to write any sound: set the Duration "
         "to at least 0.000035 seconds."},
    };
    // The output is typed once; a refusal returns before it is turned into a base name.
    type(Output, "song.ads");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QGuiApplication::clipboard()->setImage(Canvas(c.width, c.height).image());
        type(Duration, c.duration);
        // Cleared per case, so each case's single message is compared alone.
        m_ui.clearCalls();
        click(Additive);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
    // Both stay as they were because the refusal returns before the boxes are written back or any
    // counter is set.
    EXPECT_EQ(text(Output), "song.ads");
    EXPECT_EQ(text(Columns), "0");
    EXPECT_TRUE(fs::is_empty(m_directory.path()));
    EXPECT_TRUE(m_pauses.empty());
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
}

TEST_F(TranslatorDialog, AdditiveFilesThatCannotBeCreatedStartNoCsound)
{
    // The folder does not exist, so writing the first file fails and Csound is never started.
    type(Output, "missing/song.ads");
    type(Duration, "0.5");
    click(Additive);
    EXPECT_EQ(messages(), std::vector<std::string>{"Could not create output file..."});
    EXPECT_TRUE(m_ui.callsOf(UiCallKind::StartCsound).empty());
    EXPECT_TRUE(button(Additive)->isEnabled());
}

TEST_F(TranslatorDialog, ChoosingTheOutputReopensTheScoreOnlyForAdditiveData)
{
    // Never taken from the box, so the template path the score reopens from stays empty.
    type(Template, "typed but not taken");
    struct Case
    {
        std::optional<std::string> chosen;
        bool reopens;
    };
    // Only a path holding the exact text ".ads" reopens: the check is case-sensitive, an empty
    // answer is treated as cancel, and nullopt is a cancelled dialog.
    const Case cases[] = {
        {"song.ads", true}, {"song.osc", false},   {"song.ADS", false},
        {"", false},        {std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::string before = text(Output);
        m_ui.queueFileDialogAnswer(c.chosen);
        click(SelectOutput);
        // A cancelled or empty choice leaves the box as it was.
        const std::string expected = c.chosen && !c.chosen->empty() ? *c.chosen : before;
        EXPECT_EQ(text(Output), expected) << expected;
        EXPECT_EQ(m_score->texts(RecordingScore::Open).size(), c.reopens ? 1u : 0u) << expected;
        // Cleared per case, so the count of Open calls belongs to this case alone.
        m_score->clearCalls();
    }
    const auto dialogs = m_ui.callsOf(UiCallKind::FileDialog);
    ASSERT_FALSE(dialogs.empty());
    // The output is chosen with a save dialog, with no extension added to the chosen name.
    EXPECT_TRUE(dialogs[0].fileDialog.save);
    EXPECT_EQ(dialogs[0].fileDialog.filter, CTranslatorDlg::OutputFilter);
    EXPECT_EQ(dialogs[0].fileDialog.defaultExtension, "");
    // Only the chosen path's box changes.
    EXPECT_EQ(text(Template), "typed but not taken");
}

TEST_F(TranslatorDialog, ChoosingTheTemplateImportsIt)
{
    // The chosen path is imported into the score before the box shows it.
    m_ui.queueFileDialogAnswer("/music/template.osc");
    click(SelectTemplate);
    EXPECT_EQ(text(Template), "/music/template.osc");
    EXPECT_EQ(m_score->texts(RecordingScore::Import),
              std::vector<std::string>{"/music/template.osc"});
    const auto dialogs = m_ui.callsOf(UiCallKind::FileDialog);
    ASSERT_EQ(dialogs.size(), 1u);
    // The template is read, never written: an open dialog, which asks nothing
    // about replacing it.
    EXPECT_FALSE(dialogs[0].fileDialog.save);
    EXPECT_EQ(dialogs[0].fileDialog.filter, CTranslatorDlg::TemplateFilter);

    // Chosen with the output "song.ads", the template is what the score reopens.
    m_ui.queueFileDialogAnswer("song.ads");
    click(SelectOutput);
    EXPECT_EQ(m_score->texts(RecordingScore::Open),
              std::vector<std::string>{"/music/template.osc"});
}

// A template that does not load is refused with a word: the archive's
// failure, which the score server gives only as its result, told here; the
// failure of a file or a Csound text, which the score server tells itself.
TEST_F(TranslatorDialog, ATemplateThatDoesNotLoadIsRefused)
{
    // A good template first, so the refusals below can be seen to keep it.
    m_ui.queueFileDialogAnswer("/music/good.osc");
    click(SelectTemplate);
    const struct
    {
        const char* path;
        std::optional<std::int32_t> result; // nothing: the call fails
        std::vector<std::string> messages;
    } cases[] = {
        {"cut.osc", 3, {"An attempt was made to access cut.osc past its end."}},
        {"CUT.OSC", 3, {"An attempt was made to access CUT.OSC past its end."}},
        {"missing.sco", 2, {}},
        {"missing.orc", 2, {}},
        // Failing calls stay failing: the last case.
        {"missing.osc", std::nullopt, {"Internal application error."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_ui.clearCalls();
        // Each answer or failure stays in force for later calls, so the failing case must come
        // last.
        if (c.result)
            m_score->answer(RecordingScore::Import, automation::Variant(*c.result));
        else
            m_score->fail(RecordingScore::Import);
        m_ui.queueFileDialogAnswer(c.path);
        click(SelectTemplate);
        EXPECT_EQ(messages(), c.messages);
        const auto boxes = m_ui.callsOf(UiCallKind::MessageBox);
        if (!boxes.empty()) {
            EXPECT_EQ(boxes[0].icon, framework::MessageBoxIcon::Stop);
        }
        // No case replaces the template path that loaded.
        EXPECT_EQ(text(Template), "/music/good.osc");
    }
    // The output "song.ads" reopens the score from the template that loaded.
    m_score->answer(RecordingScore::Open, automation::Variant(std::int32_t{0}));
    m_ui.queueFileDialogAnswer("song.ads");
    click(SelectOutput);
    EXPECT_EQ(m_score->texts(RecordingScore::Open), std::vector<std::string>{"/music/good.osc"});
}

// Open leaves the score reset when the template fails, but the score keeps
// the name it had, so that a Save never writes over the template.
TEST_F(TranslatorDialog, ATemplateThatFailsToReopenLeavesTheScoreItsName)
{
    m_ui.queueFileDialogAnswer("template.osc");
    click(SelectTemplate);
    // What getFilename returns, the name to be put back after a failed reopen.
    m_score->answer(RecordingScore::Filename, automation::Variant("earlier.osc"));

    // A result of 0 returns at once, with no name put back.
    m_score->answer(RecordingScore::Open, automation::Variant(std::int32_t{0}));
    m_ui.queueFileDialogAnswer("song.ads");
    click(SelectOutput);
    // Open is the last call, which shows no Filename put followed it.
    EXPECT_EQ(m_score->calls().back().id, RecordingScore::Open);

    // Result 3 puts the name back and reports the failure.
    m_score->answer(RecordingScore::Open, automation::Variant(std::int32_t{3}));
    m_ui.queueFileDialogAnswer("song.ads");
    click(SelectOutput);
    // A failing Open puts the name back before the failure is rethrown and reported by runCommand.
    m_score->fail(RecordingScore::Open);
    m_ui.queueFileDialogAnswer("song.ads");
    click(SelectOutput);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"An attempt was made to access template.osc past its end.",
                                        "Internal application error."}));

    std::vector<std::string> namesPut;
    for (const auto& call : m_score->calls())
        if (call.id == RecordingScore::Filename && call.flags == automation::InvokePropertyPut)
            namesPut.push_back(call.arguments.at(0).string());
    // One put for the failing result and one for the throw; none for the success.
    EXPECT_EQ(namesPut, (std::vector<std::string>{"earlier.osc", "earlier.osc"}));
    EXPECT_EQ(m_score->texts(RecordingScore::Open).size(), 3u);
}

TEST_F(TranslatorDialog, ViewScoreAndPlayReachTheScore)
{
    click(ViewScore);
    // Viewing minimises the dialog and the scope guard restores it once the score window closes.
    EXPECT_EQ(m_score->ids(), std::vector<automation::DispId>{RecordingScore::DoModal});
    EXPECT_FALSE(m_dialog->isMinimized());

    m_score->clearCalls();
    type(Template, "template.osc");
    type(Output, "song.osc");
    type(Duration, "4");
    click(Score);
    m_score->clearCalls();
    // Play names the score after the output path taken by the earlier translation before asking it
    // to play.
    click(Play);
    EXPECT_EQ(m_score->ids(), (std::vector<automation::DispId>{
                                  RecordingScore::Filename, RecordingScore::OutputSoundfilePlay}));
    EXPECT_EQ(m_score->texts(RecordingScore::Filename), std::vector<std::string>{"song.osc"});
}

TEST_F(TranslatorDialog, AboutOpensTheHelpPage)
{
    // The action is found by its object name, the AboutCommand number.
    auto* about = m_dialog->findChild<QAction*>(QString::number(CTranslatorDlg::AboutCommand));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text().toStdString(), "&About Glimvarn...");
    about->trigger();
    const auto help = m_ui.callsOf(UiCallKind::ShowHelp);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(help[0].file, framework::helpPagePath("Glimvarn.htm"));
    EXPECT_EQ(help[0].caption, "Glimvarn");
    // The help page must exist on disk where helpPagePath points.
    EXPECT_TRUE(std::filesystem::is_regular_file(help[0].file)) << "installed with the program";
}

TEST_F(TranslatorDialog, EnterEndsOnlyAfterAGoodExchangeAndEscapeAtOnce)
{
    m_dialog->setResult(0);
    // Focus is on a line edit, not a button, so Enter falls through to accept, which must take the
    // boxes in.
    type(Voices, "four");
    QTest::keyClick(box(Voices), Qt::Key_Return);
    // Voices is an integer box, hence the integer wording instead of "number".
    EXPECT_EQ(messages(), std::vector<std::string>{"Please enter an integer."});
    EXPECT_EQ(m_dialog->result(), 0);

    type(Voices, "4");
    QTest::keyClick(box(Voices), Qt::Key_Return);
    // A good exchange lets accept end the dialog with OK.
    EXPECT_EQ(m_dialog->result(), framework::IdOk);

    m_dialog->setResult(0);
    type(Voices, "four");
    // Only Return and Enter are handled by the dialog; Escape goes to the base handler and cancels
    // without the bad box holding it back.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_EQ(m_dialog->result(), framework::IdCancel);
}

// A quit request waiting before the dialog runs ends it with Cancel without calling the modal
// runner.
TEST_F(TranslatorDialog, AWaitingQuitRequestClosesTheDialogAtOnce)
{
    bool shown = false;
    const framework::ScopedModalRunner runner([&](QDialog&) {
        shown = true;
        return framework::IdOk;
    });
    framework::postQuitRequest(0);
    EXPECT_EQ(framework::runMainDialog(*m_dialog), framework::IdCancel);
    EXPECT_FALSE(shown);
    // With no request waiting, the second run shows the dialog through the runner.
    EXPECT_EQ(framework::runMainDialog(*m_dialog), framework::IdOk);
    EXPECT_TRUE(shown);
}
