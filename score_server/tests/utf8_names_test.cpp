// Names cross into the score window's title and dialogs as UTF-8, the
// system's encoding for file names; bytes that are not UTF-8 show as
// Latin-1 and stay as they are unless the user edits them.
#include "dialog_test_support.h"
#include "score_window_fixture.h"
#include "window/dialog_commands.h"

#include <filesystem>

using namespace morvane;
using namespace morvane::palvero;
using namespace morvane::palvero::test_support;
using framework::UiCallKind;
namespace fs = std::filesystem;

namespace {

constexpr int Ok = 1;
constexpr int FileOpen = 57601;
constexpr int FileSaveAs = 32774;
constexpr int MidiExport = 32811;
// Score options
constexpr int OutputMidifile = 1031;
constexpr int OutputSoundfile = 1032;
constexpr int SelectInputMidifile = 1033;
constexpr int InputMidifile = 1034;
// Orchestra
constexpr int InstrumentList = 1015;
constexpr int ArrangementList = 1016;
constexpr int AddToArrangement = 1017;
constexpr int DeleteInstrument = 1022;

// A score window over "Lieder für Anna/Ständchen.osc", a score of two notes
// in a folder named in UTF-8.
class Utf8NamesTest : public ScoreWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(applicationReady);
        fs::create_directory(folder);
        const auto song = automation::Ref<CScore>::share(new CScore);
        song->noteAdd(1, 0, 1, 8, 60, 0);
        song->noteAdd(1, 1, 1, 9, 60, 0);
        ASSERT_EQ(song->exportFile(archive), 0);
        recorder.queueFileDialogAnswer(archive);
        trigger(FileOpen);
        ASSERT_TRUE(recorder.callsOf(UiCallKind::MessageBox).empty());
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : recorder.callsOf(UiCallKind::MessageBox))
            texts.push_back(call.text);
        return texts;
    }

    const std::string folder = directory.file("Lieder f\xC3\xBCr Anna");
    const std::string archive = folder + "/St\xC3\xA4ndchen.osc";
};

} // namespace

TEST_F(Utf8NamesTest, TheTitleNamesTheScoreAsItsFileIsNamed)
{
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Morvane Palvero " + archive + " 2 notes"));

    const std::string saved = folder + "/Abendst\xC3\xA4ndchen.osc";
    recorder.queueFileDialogAnswer(saved);
    trigger(FileSaveAs);
    EXPECT_TRUE(messages().empty());
    EXPECT_TRUE(fs::exists(saved));
    EXPECT_EQ(title(), "Morvane Palvero " + saved + " 2 notes");
}

TEST_F(Utf8NamesTest, AMidiFileTypedIntoScoreOptionsIsExportedIntoTheFolder)
{
    const std::string typed = folder + "/typed.mid";
    DialogScript script({[&](QDialog& dialog) {
        EXPECT_EQ(lineText(dialog, OutputMidifile), folder + "/St\xC3\xA4ndchen.mid");
        EXPECT_EQ(lineText(dialog, OutputSoundfile), folder + "/St\xC3\xA4ndchen.wav");
        type(dialog, OutputMidifile, QString::fromUtf8(typed));
        click(dialog, Ok);
    }});
    openScoreOptionsDialog(*score, window);
    EXPECT_EQ(score->data().outputMidiFilename, typed);

    trigger(MidiExport);
    EXPECT_EQ(messages(), std::vector<std::string>());
    EXPECT_GT(fs::file_size(typed), 0u);
}

// A name from an older system that the user only looks at keeps its bytes;
// a file chosen in the dialog is taken as chosen.
TEST_F(Utf8NamesTest, ScoreOptionsKeepNamesThatAreNotUtf8AndTakeChosenFiles)
{
    const std::string older = folder + "/Abendst\xE4ndchen.wav";
    const std::string chosen = folder + "/Gew\xC3\xA4hlt.mid";
    score->setOutputSoundFilename(older);
    recorder.queueFileDialogAnswer(chosen);
    DialogScript script({[&](QDialog& dialog) {
        EXPECT_EQ(lineText(dialog, OutputSoundfile), folder + "/Abendst\xC3\xA4ndchen.wav");
        click(dialog, SelectInputMidifile);
        EXPECT_EQ(lineText(dialog, InputMidifile), chosen);
        click(dialog, Ok);
    }});
    openScoreOptionsDialog(*score, window);
    EXPECT_EQ(score->data().outputSoundFilename, older);
    EXPECT_EQ(score->data().inputMidiFilename, chosen);
}

// Two instruments whose names look alike, one in UTF-8 and one from an older
// system, stay apart: each command acts on the one chosen.
TEST_F(Utf8NamesTest, InstrumentsNamedAlikeInTwoEncodingsStayApart)
{
    score->instrumentAdd("Fl\xC3\xB6te", "; UTF-8", 0);
    score->instrumentAdd("Fl\xF6te", "; Latin-1", 0);
    score->instrumentAdd("Oboe", "; ASCII", 0);
    DialogScript script({[](QDialog& dialog) {
        EXPECT_EQ(listTexts(dialog, InstrumentList),
                  (std::vector<std::string>{"Fl\xC3\xB6te", "Fl\xC3\xB6te", "Oboe"}));
        control<QListWidget>(dialog, InstrumentList).setCurrentRow(1);
        click(dialog, AddToArrangement);
        EXPECT_EQ(listTexts(dialog, ArrangementList), (std::vector<std::string>{"Fl\xC3\xB6te"}));
        control<QListWidget>(dialog, InstrumentList).setCurrentRow(0);
        click(dialog, DeleteInstrument);
        click(dialog, Ok);
    }});
    openOrchestraDialog(*score, window);
    EXPECT_EQ(score->data().arrangement, std::vector<std::string>{"Fl\xF6te"});
    ASSERT_EQ(score->data().instruments.size(), 2u);
    EXPECT_EQ(score->data().instruments[0].name, "Fl\xF6te");
    EXPECT_EQ(score->data().instruments[1].name, "Oboe");
}
