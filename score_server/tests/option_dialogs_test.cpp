/*
 * GUI tests for the note, score option, soundfile option, function and about dialogs, and for the
 * menu commands that open them. Each test queues functions in a DialogScript; as the tests show,
 * each function runs against one dialog in the order the dialogs open. Each function finds
 * controls by numeric id, types text, clicks buttons and closes the dialog. After the opening call
 * returns, the test checks what reached the score's data. It also checks what the fixture's
 * recorder logged: message boxes, file requests and help calls. The file dialog answers are queued
 * in the recorder beforehand.
 */
#include "dialog_test_support.h"
#include "framework/widgets/program_icon.h"
#include "score_window_fixture.h"
#include "tests/note_fields.h"
#include "window/about_dialog.h"
#include "window/dialog_commands.h"

#include <QLabel>
#include <QTest>
#include <limits>

using namespace morvane;
using namespace morvane::palvero;
using namespace morvane::palvero::test_support;
using framework::UiCallKind;
using morvane::palvero::test_support::fieldsOf;

namespace {

// These values serve as the ids of the OK and Cancel buttons passed to click, and also as the
// entries expected in script.results().
constexpr int Ok = 1;
constexpr int Cancel = 2;

// Each helper looks up a control by id through control<T> and reads or sets one property of it.
std::string comboText(QDialog& dialog, int id)
{
    return control<QComboBox>(dialog, id).currentText().toStdString();
}

int comboIndex(QDialog& dialog, int id)
{
    return control<QComboBox>(dialog, id).currentIndex();
}

void setComboEditText(QDialog& dialog, int id, const QString& text)
{
    // setEditText replaces the combo box's text without choosing an entry, as typing would.
    control<QComboBox>(dialog, id).setEditText(text);
}

bool ticked(QDialog& dialog, int id)
{
    return control<QCheckBox>(dialog, id).isChecked();
}

} // namespace

// Edit notes

namespace {

// Control ids of the edit notes dialog. The same numbers are reused with other meanings in the id
// blocks of the other dialogs below.
constexpr int NoteText = 1003;
constexpr int SpecialNotes = 1004;
constexpr int NewNote = 1006;
constexpr int First = 1007;
constexpr int Previous = 1008;
constexpr int Next = 1009;
constexpr int Last = 1010;
constexpr int DeleteNote = 1011;
constexpr int Update = 1014;
constexpr int NoteNumber = 1038;
constexpr int Count = 1039;

class EditNotesDialogTest : public ScoreWindowTest
{
protected:
    // Note i gets the arguments i, i, 1, 8, 70, 0, so the first two fields tell the notes apart.
    void addNotes(int count)
    {
        for (int i = 1; i <= count; ++i)
            score->noteAdd(i, i, 1, 8, 70, 0);
    }

    // Joins number, count and note text as "N of M: text", so one comparison checks all three
    // boxes.
    std::string shown(QDialog& dialog)
    {
        return lineText(dialog, NoteNumber) + " of " + lineText(dialog, Count) + ": " +
               lineText(dialog, NoteText);
    }

    void openEditNotes() { openEditNotesDialog(*score, window); }
};

} // namespace

TEST_F(EditNotesDialogTest, AnEmptyScoreShowsNothingUntilANoteIsAdded)
{
    // With no notes, every navigation, delete and update button leaves the number at 0. NewNote
    // then adds a default note and shows it as 1 of 1.
    DialogScript script({[](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Edit notes");
        EXPECT_EQ(lineText(dialog, NoteNumber), "0");
        EXPECT_EQ(lineText(dialog, Count), "0");
        EXPECT_EQ(lineText(dialog, NoteText), "");
        for (int button : {First, Previous, Next, Last, DeleteNote, Update})
            click(dialog, button);
        EXPECT_EQ(lineText(dialog, NoteNumber), "0");
        click(dialog, NewNote);
        EXPECT_EQ(lineText(dialog, NoteNumber), "1");
        EXPECT_EQ(lineText(dialog, Count), "1");
        EXPECT_EQ(lineText(dialog, NoteText), CNote().text());
        click(dialog, Ok);
    }});
    openEditNotes();
    ASSERT_EQ(score->data().notes.size(), 1u);
    EXPECT_EQ(fieldsOf(score->data().notes[0]), std::vector<double>(6, 0.0));
}

TEST_F(EditNotesDialogTest, NavigationStoresTheNoteShownAndStaysInsideTheNotes)
{
    addNotes(3);
    DialogScript script({[&](QDialog& dialog) {
        EXPECT_EQ(shown(dialog), "1 of 3: " + score->data().notes[0].text());
        // Previous on the first note does not move, but it still stores the edited text, which
        // sets the first note's third field, its length, to 2.
        control<QLineEdit>(dialog, NoteText).setText("i 1 0 2 8 70 0");
        click(dialog, Previous); // stays on the first note
        EXPECT_EQ(lineText(dialog, NoteNumber), "1");
        EXPECT_EQ(score->data().notes[0].length(), 2.0);
        click(dialog, Last);
        // Next on the last note also stores the text before staying, which is why the third note
        // holds all threes after OK.
        control<QLineEdit>(dialog, NoteText).setText("i 3 3 3 3 3 3");
        click(dialog, Next); // stays on the last note
        EXPECT_EQ(lineText(dialog, NoteNumber), "3");
        click(dialog, First);
        click(dialog, Next);
        EXPECT_EQ(lineText(dialog, NoteNumber), "2");
        click(dialog, Ok);
    }});
    openEditNotes();
    EXPECT_EQ(fieldsOf(score->data().notes[2]), std::vector<double>(6, 3.0));
}

TEST_F(EditNotesDialogTest, TypedNoteNumbersAreHeldInsideTheNotesAndDropTheEdit)
{
    addNotes(3);
    const struct
    {
        QString typed;
        std::string shown;
    } cases[] = {{"2", "2"}, {"0", "1"}, {"-4", "1"}, {"99", "3"}, {"x", "1"}, {"", "1"}};
    DialogScript script({[&](QDialog& dialog) {
        for (const auto& c : cases) {
            // Each jump drops the edited text, so the box shows the stored note. After the reject,
            // no note has instrument 9.
            control<QLineEdit>(dialog, NoteText).setText("i 9 9 9 9 9 9");
            type(dialog, NoteNumber, c.typed);
            EXPECT_EQ(lineText(dialog, NoteNumber), c.shown) << c.typed.toStdString();
            // The shown number is one-based, so one is subtracted to index the stored notes.
            const auto index = std::stoul(c.shown) - 1;
            EXPECT_EQ(lineText(dialog, NoteText), score->data().notes[index].text());
        }
        dialog.reject();
    }});
    openEditNotes();
    for (const CNote& note : score->data().notes)
        EXPECT_NE(note.instrument(), 9.0);
}

TEST_F(EditNotesDialogTest, DeletingTheLastNoteKeepsItsTextWithoutStoringIt)
{
    addNotes(1);
    const std::string text = score->data().notes[0].text();
    DialogScript script({[&](QDialog& dialog) {
        // After the only note is deleted, the counters read 0 of 0 but the box keeps the deleted
        // note's text. OK must not store that text back.
        click(dialog, DeleteNote);
        EXPECT_EQ(shown(dialog), "0 of 0: " + text);
        click(dialog, Ok);
    }});
    openEditNotes();
    EXPECT_TRUE(score->data().notes.empty());
}

TEST_F(EditNotesDialogTest, SpecialNotesAreStoredByCommandsAndCloseButNotByEscape)
{
    addNotes(2);
    // Stored special notes use CRLF line ends. The box shows them with LF, and typed lines are
    // stored back with CRLF.
    score->setSpecialNotes("f1 0 8192 10 1\r\ni 2 0 1");
    DialogScript script({
        [](QDialog& dialog) {
            EXPECT_EQ(boxText(dialog, SpecialNotes), "f1 0 8192 10 1\ni 2 0 1");
            typeLines(dialog, SpecialNotes, "e\nx");
            click(dialog, Ok);
        },
        [](QDialog& dialog) {
            // Next stores the special notes along with the note. The later reject then drops both
            // the newer special-notes text and the "i 7" note text.
            typeLines(dialog, SpecialNotes, "stored by Next");
            click(dialog, Next);
            typeLines(dialog, SpecialNotes, "dropped by Escape");
            control<QLineEdit>(dialog, NoteText).setText("i 7");
            dialog.reject();
        },
    });
    openEditNotes();
    EXPECT_EQ(score->specialNotes(), "e\r\nx");
    openEditNotes();
    EXPECT_EQ(score->specialNotes(), "stored by Next");
    EXPECT_EQ(score->data().notes[1].instrument(), 2.0);
    // A reject is recorded as Cancel, so the two openings give Ok, then Cancel.
    EXPECT_EQ(script.results(), (std::vector<int>{Ok, Cancel}));
}

TEST_F(EditNotesDialogTest, CtrlReturnBreaksSpecialNotesAndReturnCloses)
{
    DialogScript script({[](QDialog& dialog) {
        QPlainTextEdit& box = control<QPlainTextEdit>(dialog, SpecialNotes);
        QTest::keyClicks(&box, "a");
        // Ctrl+Return adds a line break in the box and leaves the dialog open with result 0. Plain
        // Return then closes it with OK, and the two lines are stored as "a\r\nb".
        QTest::keyClick(&box, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(&box, "b");
        EXPECT_EQ(dialog.result(), 0);
        QTest::keyClick(&box, Qt::Key_Return);
    }});
    openEditNotes();
    EXPECT_EQ(script.results(), (std::vector<int>{Ok}));
    EXPECT_EQ(score->specialNotes(), "a\r\nb");
}

// Score options

namespace {

constexpr int Divisions = 1029;
constexpr int InputSoundfile = 1030;
constexpr int OutputMidifile = 1031;
constexpr int OutputSoundfile = 1032;
constexpr int SelectInputMidifile = 1033;
constexpr int InputMidifile = 1034;
constexpr int EqualTemperament = 1035;
constexpr int SelectInputSoundfile = 1036;
constexpr int SelectOutputMidifile = 1037;
constexpr int SelectOutputSoundfile = 1038;

class ScoreOptionsDialogTest : public ScoreWindowTest
{
protected:
    void openScoreOptions() { openScoreOptionsDialog(*score, window); }
};

} // namespace

TEST_F(ScoreOptionsDialogTest, OutputNamesDerivedOnOpeningStayAfterCancel)
{
    // With the score named "Score00.osc", opening the dialog derives "Score00.mid" and
    // "Score00.wav" as output names. Those names stay after Cancel, while the edited division
    // count is dropped.
    score->setFilename("Score00.osc");
    score->setDivisionsPerOctave(19);
    score->setUseEqualTemperament(false);
    DialogScript script({[](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Score options");
        EXPECT_EQ(lineText(dialog, OutputMidifile), "Score00.mid");
        EXPECT_EQ(lineText(dialog, OutputSoundfile), "Score00.wav");
        EXPECT_EQ(lineText(dialog, InputMidifile), "");
        EXPECT_EQ(lineText(dialog, Divisions), "19");
        EXPECT_FALSE(ticked(dialog, EqualTemperament));
        control<QLineEdit>(dialog, Divisions).setText("31");
        click(dialog, Cancel);
    }});
    openScoreOptions();
    EXPECT_EQ(score->data().outputMidiFilename, "Score00.mid");
    EXPECT_EQ(score->data().outputSoundFilename, "Score00.wav");
    EXPECT_EQ(score->divisionsPerOctave(), 19.0);
}

TEST_F(ScoreOptionsDialogTest, OkStoresAllSixValuesAsShown)
{
    DialogScript script({[](QDialog& dialog) {
        // OK stores each field as typed: a fractional division count, an empty output name and a
        // name with a dot before the slash all pass unchanged.
        control<QLineEdit>(dialog, Divisions).setText("24.5");
        control<QCheckBox>(dialog, EqualTemperament).setChecked(false);
        control<QLineEdit>(dialog, InputMidifile).setText("in.mid");
        control<QLineEdit>(dialog, InputSoundfile).setText("in.wav");
        control<QLineEdit>(dialog, OutputMidifile).setText("");
        control<QLineEdit>(dialog, OutputSoundfile).setText("dir.x/out");
        click(dialog, Ok);
    }});
    openScoreOptions();
    const ScoreData& data = score->data();
    EXPECT_EQ(data.divisionsPerOctave, 24.5);
    EXPECT_EQ(data.useEqualTemperament, 0);
    EXPECT_EQ(data.inputMidiFilename, "in.mid");
    EXPECT_EQ(data.inputSoundFilename, "in.wav");
    EXPECT_EQ(data.outputMidiFilename, "");
    EXPECT_EQ(data.outputSoundFilename, "dir.x/out");
}

TEST_F(ScoreOptionsDialogTest, ABadNumberKeepsTheDialogOpenAndStoresNothing)
{
    score->setDivisionsPerOctave(12);
    DialogScript script({[](QDialog& dialog) {
        // A division count that is no number makes OK show one message and keep the dialog open.
        // The other edits made in that dialog are then dropped by Cancel.
        control<QLineEdit>(dialog, Divisions).setText("twelve");
        control<QLineEdit>(dialog, InputMidifile).setText("in.mid");
        control<QCheckBox>(dialog, EqualTemperament).setChecked(false);
        click(dialog, Ok);
        EXPECT_EQ(dialog.result(), 0) << "the dialog closed";
        click(dialog, Cancel);
    }});
    openScoreOptions();
    const auto messages = recorder.callsOf(UiCallKind::MessageBox);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Please enter a number.");
    EXPECT_EQ(score->divisionsPerOctave(), 12.0);
    EXPECT_EQ(score->inputMidiFilename(), "");
    EXPECT_TRUE(score->useEqualTemperament());
}

TEST_F(ScoreOptionsDialogTest, SelectButtonsAskForAFileAndRefillTheBoxes)
{
    // One answer is used per file request, in order: a path, a cancelled dialog (nullopt), an
    // empty path, then a second path.
    recorder.queueFileDialogAnswer("/music/in.mid");
    recorder.queueFileDialogAnswer(std::nullopt);
    recorder.queueFileDialogAnswer("");
    recorder.queueFileDialogAnswer("/music/out.wav");
    DialogScript script({[](QDialog& dialog) {
        control<QLineEdit>(dialog, OutputMidifile).setText("typed, then replaced");
        click(dialog, SelectInputMidifile);
        EXPECT_EQ(lineText(dialog, InputMidifile), "/music/in.mid");
        // Choosing an input MIDI file also rewrites the output MIDI box, replacing the text typed
        // there.
        EXPECT_NE(lineText(dialog, OutputMidifile), "typed, then replaced");
        control<QLineEdit>(dialog, InputSoundfile).setText("kept");
        click(dialog, SelectInputSoundfile); // cancelled
        click(dialog, SelectOutputMidifile); // empty path
        // Neither the cancelled request nor the empty path changes a box.
        EXPECT_EQ(lineText(dialog, InputSoundfile), "kept");
        click(dialog, SelectOutputSoundfile);
        EXPECT_EQ(lineText(dialog, OutputSoundfile), "/music/out.wav");
        click(dialog, Ok);
    }});
    openScoreOptions();
    EXPECT_EQ(score->data().outputSoundFilename, "/music/out.wav");
    const auto requests = recorder.callsOf(UiCallKind::FileDialog);
    ASSERT_EQ(requests.size(), 4u);
    // Each filter lists description and pattern pairs split by '|' and ends with "||". The input
    // buttons ask with open requests and the output buttons with save requests, all with no
    // initial name or default extension.
    const std::string midi = "Midifile (*.mid)|*.mid|All files (*.*)|*.*||";
    const std::string sound = "Soundfile (*.wav)|*.wav|All files (*.*)|*.*||";
    const struct
    {
        bool save;
        std::string filter;
    } expected[] = {{false, midi}, {false, sound}, {true, midi}, {true, sound}};
    // The requests follow the click order: input MIDI, input sound, output MIDI, output sound.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].fileDialog.save, expected[i].save) << i;
        EXPECT_EQ(requests[i].fileDialog.filter, expected[i].filter) << i;
        EXPECT_EQ(requests[i].fileDialog.initialName, "") << i;
        EXPECT_EQ(requests[i].fileDialog.defaultExtension, "") << i;
    }
}

// Soundfile options

namespace {

constexpr int SoundfileFormat = 1018;
constexpr int SampleRate = 1019;
constexpr int SampleFormat = 1020;
constexpr int FlagG = 1021;
constexpr int FlagH = 1022;
constexpr int FlagV = 1023;
constexpr int FlagR = 1024;
constexpr int FlagN = 1025;
constexpr int ControlRatio = 1026;
constexpr int Channels = 1027;
constexpr int OtherOptions = 1039;

class SoundfileOptionsDialogTest : public ScoreWindowTest
{
protected:
    void openSoundfileOptions() { openSoundfileOptionsDialog(*score, window); }
};

} // namespace

TEST_F(SoundfileOptionsDialogTest, TheDefaultScoreIsShownAndStoredUnchanged)
{
    // Other options are stored with CRLF and shown in the box with LF.
    score->data().otherOptions = "-d\r\n-m0";
    const ScoreData before = score->data();
    DialogScript script({[](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Soundfile options");
        // The default rate and control ratio each select entry 3 of their list.
        EXPECT_EQ(comboText(dialog, SampleRate), "44100");
        EXPECT_EQ(comboIndex(dialog, SampleRate), 3);
        EXPECT_EQ(comboText(dialog, ControlRatio), "10");
        EXPECT_EQ(comboIndex(dialog, ControlRatio), 3);
        EXPECT_EQ(comboText(dialog, Channels), "2  Sterephonic");
        EXPECT_EQ(comboText(dialog, SampleFormat), "s  16 bit signed");
        // The stored text has two blanks where the entries have one.
        EXPECT_EQ(comboIndex(dialog, SoundfileFormat), -1);
        EXPECT_EQ(comboText(dialog, SoundfileFormat), "W  Windows WAV");
        EXPECT_EQ(control<QComboBox>(dialog, SoundfileFormat).count(), 3);
        // Flags G, H, R and N are ticked by default and V is not.
        for (int flag : {FlagG, FlagH, FlagR, FlagN})
            EXPECT_TRUE(ticked(dialog, flag)) << flag;
        EXPECT_FALSE(ticked(dialog, FlagV));
        EXPECT_EQ(boxText(dialog, OtherOptions), "-d\n-m0");
        click(dialog, Ok);
    }});
    openSoundfileOptions();
    const ScoreData& after = score->data();
    // OK on an untouched dialog must write every value back exactly as it was read.
    EXPECT_EQ(after.sr, before.sr);
    EXPECT_EQ(after.ksmps, before.ksmps);
    EXPECT_EQ(after.nchnls, before.nchnls);
    EXPECT_EQ(after.soundfileFormat, before.soundfileFormat);
    EXPECT_EQ(after.sampleFormat, before.sampleFormat);
    for (auto flag : {&ScoreData::flagG, &ScoreData::flagH, &ScoreData::flagN, &ScoreData::flagV,
                      &ScoreData::flagR})
        EXPECT_EQ(after.*flag, before.*flag);
    EXPECT_EQ(after.otherOptions, before.otherOptions);
}

TEST_F(SoundfileOptionsDialogTest, StoredValuesPickTheirEntriesOrShowAsText)
{
    ScoreData& data = score->data();
    // A stored rate of 2205 comes up as the 22050 entry and is saved as 22050. A ratio of 7 has no
    // entry, so it shows as text with index -1. The values 4 and "A" select their labelled
    // entries.
    data.sr = 2205;
    data.ksmps = 7;
    data.nchnls = 4;
    data.soundfileFormat = "A";
    // A sample format with no entry shows the 16-bit signed entry and is stored as "s". A flag G
    // stored as "G" leaves its box unticked and is saved as "", while "v" ticks V.
    data.sampleFormat = "x";
    data.flagG = "G";
    data.flagV = "v";
    DialogScript script({[](QDialog& dialog) {
        EXPECT_EQ(comboText(dialog, SampleRate), "22050");
        EXPECT_EQ(comboIndex(dialog, ControlRatio), -1);
        EXPECT_EQ(comboText(dialog, ControlRatio), "7");
        EXPECT_EQ(comboText(dialog, Channels), "4  Quadraphonic");
        EXPECT_EQ(comboText(dialog, SoundfileFormat), "A  Unix/Macintosh AIFF");
        EXPECT_EQ(comboText(dialog, SampleFormat), "s  16 bit signed");
        EXPECT_FALSE(ticked(dialog, FlagG));
        EXPECT_TRUE(ticked(dialog, FlagV));
        click(dialog, Ok);
    }});
    openSoundfileOptions();
    EXPECT_EQ(data.sr, 22050);
    EXPECT_EQ(data.ksmps, 7);
    EXPECT_EQ(data.nchnls, 4);
    EXPECT_EQ(data.soundfileFormat, "A");
    EXPECT_EQ(data.sampleFormat, "s");
    EXPECT_EQ(data.flagG, "");
    EXPECT_EQ(data.flagV, "v");
}

TEST_F(SoundfileOptionsDialogTest, EveryTextIsAcceptedAndReadUpToItsNumber)
{
    DialogScript script({[](QDialog& dialog) {
        // No text is refused; each is read up to its number. "  -48000 Hz" gives -48000, "none"
        // gives 0, and "99999999999", beyond 32 bits, gives the largest 32-bit int. No message box
        // appears.
        setComboEditText(dialog, SampleRate, "  -48000 Hz");
        setComboEditText(dialog, ControlRatio, "none");
        setComboEditText(dialog, Channels, "99999999999");
        setComboEditText(dialog, SoundfileFormat, "");
        // Entry 3 of the sample formats is stored as "f", an empty format stays empty, and
        // unticked flags are stored as empty text.
        control<QComboBox>(dialog, SampleFormat).setCurrentIndex(3);
        for (int flag : {FlagG, FlagH, FlagR, FlagN})
            control<QCheckBox>(dialog, flag).setChecked(false);
        typeLines(dialog, OtherOptions, "--a\n--b");
        click(dialog, Ok);
    }});
    openSoundfileOptions();
    const ScoreData& data = score->data();
    EXPECT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
    EXPECT_EQ(data.sr, -48000);
    EXPECT_EQ(data.ksmps, 0);
    EXPECT_EQ(data.nchnls, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(data.soundfileFormat, "");
    EXPECT_EQ(data.sampleFormat, "f");
    for (auto flag : {&ScoreData::flagG, &ScoreData::flagH, &ScoreData::flagN, &ScoreData::flagR})
        EXPECT_EQ(data.*flag, "");
    EXPECT_EQ(data.otherOptions, "--a\r\n--b");
}

// The boxes take the text as typed, with no entry completing it, and
// Return presses OK wherever it is typed: in a box or in the other
// options, where a line break would end up on Csound's command line.
TEST_F(SoundfileOptionsDialogTest, TypedTextIsTakenAsTypedAndReturnPressesOk)
{
    for (const int returnIn : {SampleRate, SoundfileFormat, OtherOptions}) {
        // The score is reset every round so that each run starts from the default values.
        score->data() = ScoreData();
        DialogScript script({[returnIn](QDialog& dialog) {
            // Shown and active, with the focus in the box, as a user types.
            dialog.show();
            dialog.activateWindow();
            // Pending events are processed so the window is really active, and the focus settled,
            // before any key is sent.
            QCoreApplication::processEvents();
            const auto typeInto = [&dialog](int id, const char* text) {
                QLineEdit* edit = control<QComboBox>(dialog, id).lineEdit();
                edit->clear();
                edit->setFocus();
                QTest::keyClicks(edit, text);
            };
            // "2205" begins the 22050 entry, yet 2205 must be stored, so typing must not complete
            // it to an entry.
            typeInto(SampleRate, "2205");
            typeInto(SoundfileFormat, "a");
            QTest::keyClicks(&control<QPlainTextEdit>(dialog, OtherOptions), "-d");
            // In turn, Return goes to the rate box, the format box and the other-options box. The
            // stored "-d" shows that no line break was added there.
            QWidget* target =
                returnIn == OtherOptions
                    ? static_cast<QWidget*>(&control<QPlainTextEdit>(dialog, OtherOptions))
                    : control<QComboBox>(dialog, returnIn).lineEdit();
            QTest::keyClick(target, Qt::Key_Return);
        }});
        openSoundfileOptions();
        EXPECT_EQ(script.results(), std::vector<int>{Ok}) << returnIn;
        EXPECT_EQ(score->data().sr, 2205) << returnIn;
        EXPECT_EQ(score->data().soundfileFormat, "a") << returnIn;
        EXPECT_EQ(score->data().otherOptions, "-d") << returnIn;
    }
}

TEST_F(SoundfileOptionsDialogTest, CancelStoresNothing)
{
    DialogScript script({[](QDialog& dialog) {
        setComboEditText(dialog, SampleRate, "8000");
        control<QCheckBox>(dialog, FlagG).setChecked(false);
        // Button 3 asks for help. It is recorded once and leaves the dialog open, so Cancel still
        // follows.
        click(dialog, 3); // Csound help
        click(dialog, Cancel);
    }});
    openSoundfileOptions();
    EXPECT_EQ(score->data().sr, 44100);
    EXPECT_EQ(score->data().flagG, "g");
    ASSERT_EQ(recorder.callsOf(UiCallKind::ShowHelp).size(), 1u);
}

// Functions and About

TEST_F(ScoreWindowTest, FunctionsAreStoredOnOkOnly)
{
    // The first run types and then cancels, so the functions keep their CRLF text. The second run
    // stores the typed LF lines with CRLF.
    score->setFunctions("f1 0 4096 10 1\r\nf2 0 4096 10 1 0.5");
    DialogScript script({
        [](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Functions");
            EXPECT_EQ(boxText(dialog, 1002), "f1 0 4096 10 1\nf2 0 4096 10 1 0.5");
            typeLines(dialog, 1002, "dropped");
            click(dialog, 3);
            click(dialog, Cancel);
        },
        [](QDialog& dialog) {
            typeLines(dialog, 1002, "f3 0 16 2 1\nf4 0 16 2 2");
            click(dialog, Ok);
        },
    });
    openFunctionsDialog(*score, window);
    EXPECT_EQ(score->functions(), "f1 0 4096 10 1\r\nf2 0 4096 10 1 0.5");
    openFunctionsDialog(*score, window);
    EXPECT_EQ(score->functions(), "f3 0 16 2 1\r\nf4 0 16 2 2");
    const auto help = recorder.callsOf(UiCallKind::ShowHelp);
    ASSERT_EQ(help.size(), 1u);
    // The help request from the functions dialog names the file CSOUND.HLP and the caption
    // PALVERO.
    EXPECT_EQ(help[0].file, "CSOUND.HLP");
    EXPECT_EQ(help[0].caption, "PALVERO");
}

TEST_F(ScoreWindowTest, AboutShowsTheReadMeReadOnly)
{
    const std::string readMe(readMeText());
    // Each LF in the read-me text must follow a CR. The dialog shows the text with no CR at all.
    for (std::size_t at = readMe.find('\n'); at != std::string::npos;
         at = readMe.find('\n', at + 1))
        EXPECT_EQ(readMe[at - 1], '\r') << at;
    EXPECT_NE(readMe.find("morvane-register PALVERO.DLL"), std::string::npos);
    EXPECT_NE(readMe.find("CreateObject(\"PALVERO.CSOUND\")"), std::string::npos);
    DialogScript script({[](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "About Palvero");
        QPlainTextEdit& box = control<QPlainTextEdit>(dialog, 1047);
        EXPECT_TRUE(box.isReadOnly());
        EXPECT_NE(box.toPlainText().indexOf("PalveroExe"), -1);
        EXPECT_EQ(box.toPlainText().indexOf('\r'), -1);
        // The first label found must show the program icon at the label's own size.
        const auto* icon = dialog.findChild<QLabel*>();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->pixmap().toImage(),
                  framework::programIcon("palvero").pixmap(icon->size()).toImage());
        click(dialog, Ok);
    }});
    openAboutDialog(window);
    EXPECT_EQ(script.results(), (std::vector<int>{Ok}));
}

TEST_F(ScoreWindowTest, TheMenuCommandsOpenTheirDialogs)
{
    const struct
    {
        int command;
        const char* title;
    } commands[] = {
        {32780, "Functions"},     {32786, "Orchestra"},         {32782, "Edit notes"},
        {32787, "Score options"}, {32785, "Soundfile options"}, {32798, "About Palvero"},
    };
    // The window and each dialog opened from the menu must carry the same 16-pixel program icon.
    const QImage icon = framework::programIcon("palvero").pixmap(16, 16).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(window.windowIcon().pixmap(16, 16).toImage(), icon);
    // Each command id must open exactly one dialog, with the title listed beside it. The single
    // entry in titles() shows that no other dialog opened.
    for (const auto& c : commands) {
        DialogScript script({[&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowIcon().pixmap(16, 16).toImage(), icon) << c.title;
            dialog.reject();
        }});
        trigger(c.command);
        EXPECT_EQ(script.titles(), (std::vector<std::string>{c.title})) << c.command;
    }
}
