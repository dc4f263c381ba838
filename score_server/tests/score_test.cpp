/*
 * Exercises CScore both through its own methods and through its dispatch table, which
 * DispatchDriver drives by member number. The tests cover default names from a creation counter,
 * output MIDI and sound names derived from the score filename, the range rules of the note,
 * instrument and arrangement accessors, what initialize resets, shell calls captured by a
 * substituted UI service, live-object counting, and the order and parameter shapes of the member
 * table. Two helpers build a fresh shared score and read one note into a six-slot vector.
 */
#include "automation/dispatch_driver.h"
#include "framework/ui_services.h"
#include "score.h"
#include "server_module_instance.h"
#include "tests/note_fields.h"

#include <gtest/gtest.h>

using namespace morvane;
using namespace morvane::automation;
using namespace morvane::palvero;
using morvane::palvero::test_support::fieldsOf;

namespace {

// Each call constructs a CScore, so each call takes the next value of the creation counter that
// the first test checks.
Ref<CScore> newScore()
{
    return Ref<CScore>::share(new CScore);
}

std::vector<double> noteFields(CScore& score, std::int32_t index)
{
    // The -99 sentinel shows when noteGet wrote nothing. A read of a missing note leaves all six
    // slots at -99, which the note accessor test compares against.
    std::vector<double> fields(6, -99.0);
    score.noteGet(index, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    return fields;
}

} // namespace

TEST(Score, TheCounterNamesScoresInCreationOrder)
{
    // The counter is read first because scores made by earlier tests have already advanced it.
    const std::int32_t before = CScore::createdScoreCount();
    Ref<CScore> first = newScore();
    Ref<CScore> second = newScore();
    EXPECT_EQ(first->filename(), defaultScoreFilename(before));
    EXPECT_EQ(second->filename(), defaultScoreFilename(before + 1));
    // The first two scores took before and before + 1, so initialize draws before + 2 as a fresh
    // name rather than keeping the old one.
    first->initialize();
    EXPECT_EQ(first->filename(), defaultScoreFilename(before + 2));
    EXPECT_EQ(defaultScoreFilename(0), "Score00.osc");
    EXPECT_EQ(defaultScoreFilename(7), "Score07.osc");
    // Only two digits appear in the name, so 101 gives 01.
    EXPECT_EQ(defaultScoreFilename(101), "Score01.osc");
}

TEST(Score, OutputNamesAreDerivedOnceFromTheFilename)
{
    Ref<CScore> score = newScore();
    score->setFilename("Score00.osc");
    // With no soundfile format set, the extension is wav.
    EXPECT_EQ(score->soundFilenameExtension(), "wav");
    // The first read derives Score00.aiff from format A and stores it. That stored name is why the
    // later format change has no effect.
    score->data().soundfileFormat = "A";
    EXPECT_EQ(score->outputSoundFilename(), "Score00.aiff");
    score->data().soundfileFormat = "h";
    EXPECT_EQ(score->outputSoundFilename(), "Score00.aiff"); // stays until emptied
    // Emptying the stored name lets the next read derive it again, and format h gives raw.
    score->setOutputSoundFilename("");
    EXPECT_EQ(score->outputSoundFilename(), "Score00.raw");
    EXPECT_EQ(score->outputMidiFilename(), "Score00.mid");
    // Reading the MIDI name also wrote the derived name into the score data.
    EXPECT_EQ(score->data().outputMidiFilename, "Score00.mid");

    // The rename clears the stored MIDI name because it was derived from the old filename. Only
    // the dot after the last slash is replaced, so dir.v2 keeps its dot.
    score->setFilename("dir.v2/song.osc");
    EXPECT_EQ(score->data().outputMidiFilename, "");
    EXPECT_EQ(score->outputMidiFilename(), "dir.v2/song.mid");
    // A filename without a dot has .mid appended.
    score->setFilename("noextension");
    EXPECT_EQ(score->outputMidiFilename(), "noextension.mid");
    // Only the last dot is replaced, so song.backup keeps its inner dot.
    score->setFilename("song.backup.osc");
    EXPECT_EQ(score->outputMidiFilename(), "song.backup.mid");
    EXPECT_EQ(score->outputSoundFilename(), "song.backup.raw");
}

// A new file name derives the output names anew where the old name derived
// them, now or by the first-dot rule of earlier versions (whatever the
// soundfile format was); a name the user chose stays.
TEST(Score, ARenameKeepsOnlyOutputNamesThatWereChosen)
{
    // Each row sets the old filename and the two output names, renames to b/take2.osc, then
    // expects each output name either derived anew or kept.
    const struct
    {
        std::string oldName;
        std::string midi;
        std::string sound;
        std::string expectedMidi;
        std::string expectedSound;
    } cases[] = {
        {"a/take1.osc", "a/take1.mid", "a/take1.wav", "b/take2.mid", "b/take2.wav"},
        {"a/take.v1.osc", "a/take.mid", "a/take.aiff", "b/take2.mid", "b/take2.wav"},
        {"a/take1.osc", "a/take1.mid", "a/take1.raw", "b/take2.mid", "b/take2.wav"},
        {"a/take1.osc", "", "", "b/take2.mid", "b/take2.wav"},
        {"a/take1.osc", "mine.mid", "a/take1.wav.wav", "mine.mid", "a/take1.wav.wav"},
        {"a/take1.osc", "a/take1.midi", "take1.wav", "a/take1.midi", "take1.wav"},
    };
    // Rows one to three are replaced: one is the old stem with wav, aiff or raw, and one is
    // a/take.* cut at the first dot of take.v1. Row four's empty names are derived. Rows five and
    // six are kept: mine.mid, a doubled .wav.wav, a .midi extension and a name without its
    // directory.
    for (const auto& c : cases) {
        // The trace labels a failing row with its two output names.
        SCOPED_TRACE(c.midi + " " + c.sound);
        Ref<CScore> score = newScore();
        score->setFilename(c.oldName);
        score->setOutputMidiFilename(c.midi);
        score->setOutputSoundFilename(c.sound);
        score->setFilename("b/take2.osc");
        EXPECT_EQ(score->outputMidiFilename(), c.expectedMidi);
        EXPECT_EQ(score->outputSoundFilename(), c.expectedSound);
    }
}

TEST(Score, CountsGrowAndShrinkButIgnoreNegatives)
{
    Ref<CScore> score = newScore();
    // Growing the count fills the new notes with zeros, so note 2 reads six zeros.
    score->setNoteCount(3);
    EXPECT_EQ(score->noteCount(), 3);
    EXPECT_EQ(noteFields(*score, 2), std::vector<double>(6, 0.0));
    // A negative count is ignored and the three notes remain.
    score->setNoteCount(-1);
    EXPECT_EQ(score->noteCount(), 3);
    score->setNoteCount(1);
    EXPECT_EQ(score->noteCount(), 1);
    // An emptied score keeps no room for the notes it no longer has.
    score->setNoteCount(0);
    EXPECT_EQ(score->data().notes.capacity(), 0u);
    // New instruments start blank. A successful instrumentGet returns 1 and overwrites the
    // caller's x and 5 with an empty name and program 0.
    score->setInstrumentCount(2);
    std::string name = "x", definition = "y";
    std::int16_t program = 5;
    EXPECT_EQ(score->instrumentGet(1, name, definition, program), 1);
    EXPECT_EQ(name, "");
    EXPECT_EQ(program, 0);
}

TEST(Score, NoteAccessors)
{
    Ref<CScore> score = newScore();
    // noteAdd returns the note count after the add.
    EXPECT_EQ(score->noteAdd(1, 2, 3, 8, 60, 0), 1);
    EXPECT_EQ(score->noteAdd(1, 2, 3, 8, 60, 0), 2);
    // With two notes, index 2 is past the end and nothing is written.
    EXPECT_EQ(noteFields(*score, 2), std::vector<double>(6, -99.0));
    EXPECT_EQ(noteFields(*score, -1), std::vector<double>(6, -99.0));
    double untouched = 7;
    // A missing note makes noteGet return 0 and leaves every output at its old value.
    EXPECT_EQ(score->noteGet(5, untouched, untouched, untouched, untouched, untouched, untouched),
              0);
    EXPECT_EQ(untouched, 7);

    Ref<CScore> empty = newScore();
    // Setting index 4 on an empty score grows it to 5 notes, with notes 0 to 3 zero-filled, and
    // returns the new count.
    EXPECT_EQ(empty->noteSet(4, 1, 2, 3, 8, 60, 0), 5);
    EXPECT_EQ(noteFields(*empty, 0), std::vector<double>(6, 0.0));
    EXPECT_EQ(noteFields(*empty, 4), (std::vector<double>{1, 2, 3, 8, 60, 0}));
    // A negative index changes nothing and still returns the count.
    EXPECT_EQ(empty->noteSet(-1, 1, 1, 1, 1, 1, 1), 5);

    // NoteSet replaces the whole note, dropping p-fields past the sixth
    empty->data().notes[4].setPField(7, 1.0);
    empty->noteSet(4, 9, 9, 9, 9, 9, 9);
    // Only the six fields that noteSet writes remain.
    EXPECT_EQ(empty->data().notes[4].pFieldCount(), 6u);
    // NoteGet gives the stored pitch, never the tempered one
    empty->noteSet(0, 1, 0, 1, 9.999999, 60, 0);
    EXPECT_EQ(noteFields(*empty, 0)[3], 9.999999);
}

TEST(Score, InstrumentAccessors)
{
    Ref<CScore> score = newScore();
    // The definition is stored verbatim, CRLF included.
    EXPECT_EQ(score->instrumentAdd("Flute", "a1 oscil 1000, 440, 1\r\nout a1", 73), 1);
    // Duplicate names are accepted, and the count becomes 2.
    EXPECT_EQ(score->instrumentAdd("Flute", "second", 0), 2);
    std::string name, definition;
    std::int16_t program = 0;
    EXPECT_EQ(score->instrumentGet(0, name, definition, program), 1);
    EXPECT_EQ(name, "Flute");
    EXPECT_EQ(definition, "a1 oscil 1000, 440, 1\r\nout a1");
    EXPECT_EQ(program, 73);
    // Unlike noteSet, instrumentSet past the end returns 0 and does not grow the list.
    EXPECT_EQ(score->instrumentSet(2, "x", "y", 1), 0);
    EXPECT_EQ(score->instrumentCount(), 2);
    EXPECT_EQ(score->instrumentSet(1, "Oboe", "z", 68), 1);
    // The name lookup is case-sensitive and gives -1 when no instrument matches.
    EXPECT_EQ(score->instrumentNumber("Flute"), 0);
    EXPECT_EQ(score->instrumentNumber("flute"), -1);
    EXPECT_EQ(score->instrumentNumber("Oboe"), 1);
    EXPECT_EQ(score->instrumentGet(-1, name, definition, program), 0);
}

TEST(Score, ArrangementGrowsOnPut)
{
    Ref<CScore> score = newScore();
    // Writing index 3 grows the arrangement to four entries, padding with empty strings.
    score->setArrangement(3, "Flute");
    EXPECT_EQ(score->data().arrangement, (std::vector<std::string>{"", "", "", "Flute"}));
    EXPECT_EQ(score->arrangement(3), "Flute");
    // Reads past the end or at a negative index give an empty string.
    EXPECT_EQ(score->arrangement(4), "");
    EXPECT_EQ(score->arrangement(-1), "");
    // A negative index is ignored, and the size stays 4.
    score->setArrangement(-2, "x");
    EXPECT_EQ(score->data().arrangement.size(), 4u);
}

TEST(Score, InitializeKeepsOtherOptionsSpecialNotesAndTheActualExtent)
{
    Ref<CScore> score = newScore();
    ScoreData& data = score->data();
    // The fields set here split into those initialize keeps, other options, special notes and the
    // actual minimum, and those it resets.
    data.otherOptions = "-d";
    data.specialNotes = "i 1 0 1";
    data.actualMinimum.setStart(5);
    data.functions = "f 1 0 4096 10 1";
    data.ksmps = 1;
    data.flagV = "v";
    data.useEqualTemperament = 0;
    data.targetRange.setStart(1);
    // A note and an arrangement entry are added so the test can show that initialize clears both
    // lists.
    score->noteAdd(1, 1, 1, 1, 1, 1);
    score->setArrangement(0, "a");
    score->initialize();
    EXPECT_EQ(data.otherOptions, "-d");
    EXPECT_EQ(data.specialNotes, "i 1 0 1");
    EXPECT_EQ(data.actualMinimum.start(), 5);
    EXPECT_EQ(data.functions, "");
    EXPECT_EQ(data.ksmps, 10);
    EXPECT_EQ(data.flagV, "");
    EXPECT_EQ(data.useEqualTemperament, 1);
    // fieldsOf flattens a range into its six numbers for comparison with the defaults.
    EXPECT_EQ(fieldsOf(data.targetRange), (std::vector<double>{4, 240, 4, 6, 48, 1.5}));
    EXPECT_EQ(fieldsOf(data.targetMinimum), (std::vector<double>{1, 0, 0.125, 6, 36, -0.25}));
    EXPECT_TRUE(data.notes.empty());
    EXPECT_TRUE(data.arrangement.empty());
    // A freshly initialized score is not busy.
    EXPECT_FALSE(score->busy());
}

TEST(Score, CaptionNamesTheFileAndTheNoteCount)
{
    Ref<CScore> score = newScore();
    score->setFilename("song.osc");
    score->noteAdd(1, 0, 1, 8, 60, 0);
    // The caption joins a fixed title, the filename and the note count.
    EXPECT_EQ(score->captionGet(), "Morvane Palvero song.osc 1 notes");
}

TEST(Score, ShellMembersOpenOrEditTheScoresFiles)
{
    // The recording service captures each UI call, and the scoped installer makes it the active
    // service for this test only.
    framework::RecordingUiServices ui;
    framework::ScopedUiServices installed(ui);
    // Queued results are returned by the shell calls in order: 42 to the first and 2 to the
    // second.
    ui.queueShellResult(42);
    ui.queueShellResult(2);
    Ref<CScore> score = newScore();
    score->setFilename("song.osc");
    score->setInputSoundFilename("in.wav");
    EXPECT_EQ(score->inputSoundfilePlay(), 42);
    EXPECT_EQ(score->inputMidifileEdit(), 2);
    score->outputSoundfileEdit();
    score->inputMidifilePlay();
    const auto calls = ui.callsOf(framework::UiCallKind::ShellExecute);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, "in.wav");
    EXPECT_EQ(calls[1].verb, "edit");
    // The input MIDI name was never set and is not derived, so an empty file is passed.
    EXPECT_EQ(calls[1].file, "");
    EXPECT_EQ(calls[2].verb, "edit");
    // The output sound name is derived from song.osc with the default wav extension.
    EXPECT_EQ(calls[2].file, "song.wav");
    // Play members use the open verb and edit members use edit.
    EXPECT_EQ(calls[3].verb, "open");
}

TEST(Score, LiveObjectsAreCounted)
{
    // The inner block releases its Ref at the closing brace, which should bring the count back to
    // its starting value.
    const std::int32_t before = palveroModule().liveObjects();
    {
        Ref<CScore> score = newScore();
        EXPECT_EQ(palveroModule().liveObjects(), before + 1);
    }
    EXPECT_EQ(palveroModule().liveObjects(), before);
}

TEST(Score, TheMemberTableIsInItsContractOrder)
{
    // Each name's DispId is its 1-based position in this list.
    const char* names[] = {"InputMidiFilename",
                           "InputSoundFilename",
                           "OutputMidiFilename",
                           "OutputSoundFilename",
                           "DivisionsPerOctave",
                           "UseEqualTemperament",
                           "Filename",
                           "InstrumentCount",
                           "NoteCount",
                           "Functions",
                           "TestScore",
                           "SpecialNotes",
                           "InputMidifilePlay",
                           "InputMidifileEdit",
                           "InputSoundfileEdit",
                           "InputSoundfilePlay",
                           "OutputMidifileEdit",
                           "OutputMidifilePlay",
                           "OutputSoundfileEdit",
                           "OutputSoundfilePlay",
                           "DoModal",
                           "SoundFilenameExtension",
                           "Initialize",
                           "CsoundCommand",
                           "ScoreFilename",
                           "OrchestraFilename",
                           "OutputSoundfileMix",
                           "Export",
                           "Import",
                           "ImportMidi",
                           "ImportScore",
                           "ImportOrchestra",
                           "ExportMidi",
                           "ExportOrchestra",
                           "ExportScore",
                           "ScaleFindActual",
                           "ScaleActualToTarget",
                           "ScaleTargetToActual",
                           "LoadFromInsideFile",
                           "SaveToInsideFile",
                           "NoteGet",
                           "NoteSet",
                           "NoteAdd",
                           "ExportArrangement",
                           "CaptionGet",
                           "InstrumentAdd",
                           "InstrumentGet",
                           "InstrumentSet",
                           "ImportFunctions",
                           "Open",
                           "ExportData",
                           "ExportVrml",
                           "InstrumentNumber",
                           "ScaleActualSet",
                           "ScaleActualGet",
                           "ScaleTargetSet",
                           "ScaleTargetGet",
                           "ExportFunctions",
                           "ExportAllText",
                           "ImportAllText",
                           "Arrangement"};
    Ref<CScore> score = newScore();
    for (std::size_t i = 0; i < std::size(names); ++i) {
        MemberInfo info;
        ASSERT_EQ(score->memberInfo(static_cast<DispId>(i + 1), &info), hresult::Ok);
        EXPECT_EQ(info.name, names[i]) << "row " << i + 1;
    }
    // DispId 62 is one past the 61 entries and reports MemberNotFound, even with a null info
    // pointer.
    EXPECT_EQ(score->memberInfo(62, nullptr), hresult::MemberNotFound);

    MemberInfo noteGet;
    score->memberInfo(41, &noteGet);
    // NoteGet takes the index by value and then six fields by reference.
    ASSERT_EQ(noteGet.parameters.size(), 7u);
    EXPECT_FALSE(noteGet.parameters[0].byReference);
    EXPECT_TRUE(noteGet.parameters[6].byReference);
    MemberInfo instrumentGet;
    score->memberInfo(47, &instrumentGet);
    // The program parameter of InstrumentGet is a 16-bit integer passed by reference.
    EXPECT_EQ(instrumentGet.parameters[3].type, VarType::I2);
    EXPECT_TRUE(instrumentGet.parameters[3].byReference);
}

TEST(Score, ThroughDispatchEveryValueCrossesAsItsType)
{
    Ref<CScore> score = newScore();
    DispatchDriver driver(Ref<Dispatch>::share(score.get()));
    driver.put(6, std::int32_t{5}); // any true value stores 1
    EXPECT_EQ(score->data().useEqualTemperament, 1);
    // The stored 1 comes back through dispatch as a boolean true.
    EXPECT_EQ(driver.get(6), Variant(true));
    driver.put(5, 19.0);
    EXPECT_EQ(driver.get(5), Variant(19.0));
    // DispId 43 is NoteAdd, and it returns the new count as a 32-bit integer.
    EXPECT_EQ(driver.call(43, {1.0, 0.5, 2.0, 8.25, 70.0, 0.0}), Variant(std::int32_t{1}));

    double values[6] = {};
    // For NoteGet the index goes first, followed by references to six doubles, and the results are
    // written through those references.
    std::vector<Variant> arguments{Variant(std::int32_t{0})};
    for (double& value : values)
        arguments.push_back(Variant::reference(&value));
    EXPECT_EQ(driver.invoke(41, InvokeMethod, arguments), Variant(std::int32_t{1}));
    EXPECT_EQ(values[3], 8.25);

    std::vector<Variant> put{std::int32_t{1}, "Oboe"};
    // Arrangement, DispId 61, is an indexed property: a put passes the index and then the value,
    // and a call with the index reads it back.
    driver.invoke(61, InvokePropertyPut, put);
    EXPECT_EQ(driver.call(61, {std::int32_t{1}}), Variant("Oboe"));
}

TEST(Score, ACountThatCannotBeHeldFailsAsAnAllocationFailure)
{
    Ref<CScore> score = newScore();
    DispatchDriver driver(Ref<Dispatch>::share(score.get()));
    try {
        // DispId 9 is NoteCount, and the largest 32-bit count cannot be allocated.
        driver.put(9, std::numeric_limits<std::int32_t>::max());
        FAIL() << "a note count of 2^31-1 cannot be held";
    } catch (const DispatchException& e) {
        EXPECT_EQ(e.code(), 61706);
        EXPECT_EQ(e.description(), "Insufficient memory to perform operation.");
    }
    // The failed put leaves the note count at zero.
    EXPECT_EQ(score->noteCount(), 0);
}
