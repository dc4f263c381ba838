#include "brevok_test_support.h"
#include "brevokic.h"
#include "framework/archive_stream.h"
#include "framework/file_exception.h"
#include "framework/tests/file_size_limit.h"
#include "framework/tests/saved_through_file_save.h"
#include "framework/ui_services.h"
#include "model/score_archive.h"
#include "score.h"
#include "tests/note_fields.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

using namespace morvane;
using namespace morvane::brevok;
using morvane::palvero::test_support::fieldsOf;
using test_support::bytes;
using test_support::readFile;
namespace fs = std::filesystem;

namespace {

// Documents whose score object is the score server's own, in this process.
class DocumentFile : public ::testing::Test
{
protected:
    struct Document
    {
        automation::Ref<palvero::CScore> score =
            automation::Ref<palvero::CScore>::share(new palvero::CScore);
        automation::Ref<CBrevokic> document = automation::Ref<CBrevokic>::share(
            new CBrevokic(automation::Ref<automation::Dispatch>::share(score.get())));

        CBrevokic* operator->() const { return document.get(); }
        palvero::NoteList& notes() const { return score->data().notes; }
    };

    static Document composed()
    {
        Document made;
        made->setAxiom("a b");
        made->setIterationCount(4);
        made->setAutoRescale(true);
        made->setReplacementRule("a", "n +s1 a");
        made->setPitchClassTransformation("major", 3, 4);
        made->setPitchClassTransformation("major", 15, 11);
        made.score->noteAdd(1, 0, 0.5, 8.25, 60, 0);
        made.score->noteAdd(2, 1, 0.5, 7.5, 70, -1);
        return made;
    }

    std::vector<framework::RecordedUiCall> messages() const
    {
        return m_ui.callsOf(framework::UiCallKind::MessageBox);
    }

    test_support::WorkingDirectory m_directory;
    framework::RecordingUiServices m_ui;
    framework::ScopedUiServices m_installed{m_ui};
};

std::string storedScore(const palvero::ScoreData& score)
{
    std::string out;
    framework::ArchiveWriter archive(out);
    palvero::storeScore(archive, score);
    archive.close();
    return out;
}

} // namespace

TEST_F(DocumentFile, SaveWritesTheDocumentDataAndTheScoreAfterIt)
{
    Document empty;
    empty.score->noteAdd(1, 0, 0.5, 8, 60, 0);
    empty->setFilename("empty.bvk");
    ASSERT_EQ(empty->fileSave(), 0);
    // The score's file name follows the document's before it is stored.
    EXPECT_EQ(empty.score->filename(), "empty.bvk");
    EXPECT_EQ(readFile("empty.bvk"), bytes("00 00  00 00  02 00  00  00 00 00 00  00 00 00 00") +
                                         storedScore(empty.score->data()));
    EXPECT_EQ(fs::directory_iterator(m_directory.path())->path().filename(), "empty.bvk");
    EXPECT_TRUE(messages().empty());
}

TEST_F(DocumentFile, OpenReadsBackTheDocumentAndItsScore)
{
    const Document saved = composed();
    ASSERT_EQ(saved->fileSaveAs("song.bvk"), 0);

    Document opened;
    opened->setFilename("other.bvk");
    ASSERT_EQ(opened->fileOpen("song.bvk"), 0);
    EXPECT_EQ(opened->filename(), "song.bvk");
    EXPECT_EQ(opened->axiom(), "a b");
    EXPECT_EQ(opened->iterationCount(), 4);
    EXPECT_TRUE(opened->autoRescale());
    EXPECT_EQ(opened->replacementRule("a"), "n +s1 a");
    EXPECT_EQ(opened->lsystem().setTypes[0].table.size(), 16u);
    EXPECT_EQ(opened->pitchClassTransformation("major", 0.25), 4 * OneTwelfth);
    ASSERT_EQ(opened.notes().size(), 2u);
    EXPECT_EQ(fieldsOf(opened.notes()[1]), (std::vector<double>{2, 1, 0.5, 7.5, 70, -1}));
}

TEST_F(DocumentFile, VersionOneDocumentsTakeTheScoreFromAfterTheIterationCount)
{
    palvero::ScoreData score;
    score.notes.emplace_back(3, 1, 2, 9, 50, 0.5);
    test_support::writeFile("old.bvk",
                            bytes("00 00  00 00  01 00  01 61  02 00 00 00") + storedScore(score));
    Document opened;
    opened->setAutoRescale(true);
    ASSERT_EQ(opened->fileOpen("old.bvk"), 0);
    EXPECT_TRUE(opened->autoRescale());
    EXPECT_EQ(opened->iterationCount(), 2);
    ASSERT_EQ(opened.notes().size(), 1u);
    EXPECT_EQ(fieldsOf(opened.notes()[0]), (std::vector<double>{3, 1, 2, 9, 50, 0.5}));
}

TEST_F(DocumentFile, AFileThatCannotBeOpenedIsReportedAndChangesNothing)
{
    Document document = composed();
    document->setFilename("mine.bvk");
    fs::create_directory("folder.bvk");
    EXPECT_EQ(document->fileOpen("missing.bvk"), 2);
    EXPECT_EQ(document->fileOpen("folder.bvk"), 5);
    // A device that never ends is read no further than any document goes.
    EXPECT_EQ(document->fileOpen("/dev/zero"), 1);
    ASSERT_EQ(messages().size(), 3u);
    EXPECT_EQ(messages()[0].text, "missing.bvk was not found.");
    EXPECT_EQ(messages()[0].caption, "Brevok");
    EXPECT_EQ(messages()[1].text, "Access to folder.bvk was denied.");
    EXPECT_EQ(messages()[2].text,
              "/dev/zero was not read: it is not a regular file, and it goes on past 32 MiB.");
    EXPECT_EQ(document->filename(), "mine.bvk");
    EXPECT_EQ(document->axiom(), "a b");
}

// A regular file far larger than any document (three gigabytes of zero
// bytes, which take no disk) is read no further than the document and the
// score that stand at its head: an empty document of version 0, followed by
// an empty score archive of version 0.
TEST_F(DocumentFile, AHugeFileIsReadNoFurtherThanTheDocumentAtItsHead)
{
    std::ofstream("huge.bvk").close();
    fs::resize_file("huge.bvk", std::uint64_t{3} << 30);
    Document document = composed();
    ASSERT_EQ(document->fileOpen("huge.bvk"), 0);
    EXPECT_EQ(document->filename(), "huge.bvk");
    EXPECT_EQ(document->axiom(), "");
    EXPECT_EQ(document->replacementRule("a"), "a");
    EXPECT_TRUE(document->autoRescale());
    EXPECT_TRUE(document.notes().empty());
    EXPECT_TRUE(messages().empty());
}

// A document that breaks off anywhere fails the read, naming the file to
// automation callers, and leaves the document, its file name and its score
// as they were.
TEST_F(DocumentFile, AFailedReadLeavesTheDocumentUnchanged)
{
    const Document saved = composed();
    ASSERT_EQ(saved->fileSaveAs("whole.bvk"), 0);
    const std::string whole = readFile("whole.bvk");
    for (const std::size_t cut : {0, 1, 5, 20, 60, 90}) {
        test_support::writeFile("cut.bvk", whole.substr(0, cut));
        Document document;
        document->setAxiom("mine");
        document->setFilename("mine.bvk");
        document.score->noteAdd(1, 2, 3, 4, 5, 6);
        automation::ExceptionInfo exception;
        std::vector<automation::Variant> path{automation::Variant("cut.bvk")};
        const automation::DispId fileOpen = 5;
        EXPECT_EQ(document->invoke(fileOpen, automation::InvokeMethod, path, nullptr, &exception),
                  automation::hresult::Exception)
            << cut;
        EXPECT_EQ(exception.code, 61704) << cut;
        EXPECT_EQ(exception.description, "An attempt was made to access cut.bvk past its end.")
            << cut;
        EXPECT_EQ(document->axiom(), "mine") << cut;
        EXPECT_TRUE(document->lsystem().rules.empty()) << cut;
        EXPECT_EQ(document->filename(), "mine.bvk") << cut;
        EXPECT_EQ(document.notes().size(), 1u) << cut;
    }
}

// The score server reports a score that breaks off; the document, its file
// name and its score stay as they were, so a Save never writes over the file.
TEST_F(DocumentFile, AScoreThatFailsToLoadLeavesTheDocumentUnchanged)
{
    const Document saved = composed();
    ASSERT_EQ(saved->fileSaveAs("whole.bvk"), 0);
    const std::string whole = readFile("whole.bvk");
    test_support::writeFile("cut.bvk", whole.substr(0, whole.size() - 1));

    Document document;
    document->setAxiom("mine");
    document->setFilename("mine.bvk");
    document.score->noteAdd(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(document->fileOpen("cut.bvk"), 3);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(document->axiom(), "mine");
    EXPECT_TRUE(document->lsystem().rules.empty());
    EXPECT_EQ(document->filename(), "mine.bvk");
    EXPECT_EQ(document.notes().size(), 1u);
}

TEST_F(DocumentFile, SavesGoThroughTheFrameworksSave)
{
    const Document document = composed();
    const fs::path path = m_directory.path() / "song.bvk";
    framework::test_support::expectSavedThroughFileSave(
        path, [&] { document->fileSaveAs(path.string()); });
}

TEST_F(DocumentFile, SaveWithoutAFileNameReportsItAndWritesNothing)
{
    const Document document = composed();
    EXPECT_EQ(document->fileSave(), 2);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "The document has no file name yet: save it under a name first.");
    EXPECT_TRUE(fs::is_empty(m_directory.path()));
}

// Save as fails wherever its save fails: a file that cannot be created, a
// device that takes nothing, a disk without room for the document's data or
// for its score. The document and its score keep the names they had,
// automation callers read the old Filename, and the next Save replaces the
// file that it names.
TEST_F(DocumentFile, AFailedSaveAsKeepsTheNamesAndSaveGoesOnToTheOldFile)
{
    fs::create_directory("folder.bvk");
    const struct
    {
        std::string target;
        std::optional<rlim_t> sizeLimit;
    } cases[] = {
        {"no such folder/new.bvk", std::nullopt},
        {"folder.bvk", std::nullopt},
        {"/dev/full", std::nullopt},
        {"new.bvk", 0},
        {"new.bvk", 4096},
    };
    const automation::DispId fileSaveAs = 7;
    for (const auto& [target, sizeLimit] : cases) {
        SCOPED_TRACE(target + " limited to " + ::testing::PrintToString(sizeLimit));
        const Document document = composed();
        for (int note = 0; note < 1000; ++note)
            document.score->noteAdd(1, note, 0.5, 8, 60, 0);
        ASSERT_EQ(document->fileSaveAs("song.bvk"), 0);
        document->setAxiom("changed");

        std::vector<automation::Variant> path{automation::Variant(target)};
        automation::Variant result;
        automation::HResult status = automation::hresult::Ok;
        {
            std::optional<framework::test_support::FileSizeLimit> fullDisk;
            if (sizeLimit)
                fullDisk.emplace(*sizeLimit);
            status = document->invoke(fileSaveAs, automation::InvokeMethod, path, &result, nullptr);
        }
        EXPECT_TRUE(status == automation::hresult::Exception || result.i4() != 0);
        EXPECT_EQ(document->filename(), "song.bvk");
        EXPECT_EQ(document.score->filename(), "song.bvk");
        EXPECT_FALSE(fs::exists("new.bvk"));

        ASSERT_EQ(document->fileSave(), 0);
        Document reopened;
        ASSERT_EQ(reopened->fileOpen("song.bvk"), 0);
        EXPECT_EQ(reopened->axiom(), "changed");
        EXPECT_EQ(reopened.score->filename(), "song.bvk");
    }
}

// A document that was never saved stays without a name, so that its next
// Save asks for one, and its score keeps the name it was created with.
TEST_F(DocumentFile, AFailedSaveAsLeavesADocumentWithoutANameWithoutOne)
{
    const Document document = composed();
    const std::string scoreName = document.score->filename();
    EXPECT_EQ(document->fileSaveAs("no/such/dir/song.bvk"), 2);
    EXPECT_EQ(messages().at(0).text, "no was not found.");
    EXPECT_THROW(document->fileSaveAs("/dev/full"), framework::FileException);
    EXPECT_EQ(document->filename(), "");
    EXPECT_EQ(document.score->filename(), scoreName);
    EXPECT_EQ(document->fileSave(), 2);
    EXPECT_EQ(messages().back().text,
              "The document has no file name yet: save it under a name first.");
}

// A save that does not complete leaves the old document whole, and a
// replaced document keeps its permissions.
TEST_F(DocumentFile, SaveReplacesTheOldDocumentOnlyWhenComplete)
{
    const Document first = composed();
    ASSERT_EQ(first->fileSaveAs("song.bvk"), 0);
    ::chmod("song.bvk", 0640);
    const std::string before = readFile("song.bvk");

    auto* failingScore = new test_support::RecordingScore;
    failingScore->answer(test_support::RecordingScore::SaveToInsideFile, std::int32_t{13});
    const auto document = automation::Ref<CBrevokic>::share(
        new CBrevokic(automation::Ref<automation::Dispatch>::share(failingScore)));
    EXPECT_EQ(document->fileSaveAs("song.bvk"), 13);
    EXPECT_EQ(readFile("song.bvk"), before);
    EXPECT_EQ(document->fileSaveAs("new.bvk"), 13);
    EXPECT_FALSE(fs::exists("new.bvk"));

    first->setAxiom("changed");
    ASSERT_EQ(first->fileSave(), 0);
    EXPECT_NE(readFile("song.bvk"), before);
    EXPECT_EQ(fs::status("song.bvk").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_directory.path()), {}), 1);
}

// A save that the disk has no room for names the document, whichever part
// of it failed: the score, which the score server writes into the scratch
// file of the save, or the document's own data; automation callers receive
// the same message.
TEST_F(DocumentFile, AFailedSaveNamesTheDocument)
{
    const Document document = composed();
    for (int note = 0; note < 1000; ++note)
        document.score->noteAdd(1, note, 0.5, 8, 60, 0);
    const automation::DispId fileSaveAs = 7;
    automation::ExceptionInfo exception;
    std::vector<automation::Variant> path{automation::Variant("data.bvk")};
    {
        // Room for the document's data, not for its score.
        const framework::test_support::FileSizeLimit fullDisk(4096);
        EXPECT_EQ(document->fileSaveAs("song.bvk"), 13);
    }
    {
        const framework::test_support::FileSizeLimit fullDisk(0);
        EXPECT_EQ(document->invoke(fileSaveAs, automation::InvokeMethod, path, nullptr, &exception),
                  automation::hresult::Exception);
    }
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].text, "File too large while accessing song.bvk.");
    EXPECT_EQ(exception.code, 61704);
    EXPECT_EQ(exception.description, "File too large while accessing data.bvk.");
    EXPECT_TRUE(fs::is_empty(m_directory.path()));
}

TEST_F(DocumentFile, InitializeResetsEverythingButTheScore)
{
    const Document document = composed();
    document->setFilename("song.bvk");
    document->interpret("+s1");
    document->initialize();
    EXPECT_EQ(document->filename(), "");
    EXPECT_EQ(document->axiom(), "");
    EXPECT_EQ(document->iterationCount(), 0);
    EXPECT_FALSE(document->autoRescale());
    EXPECT_TRUE(document->lsystem().rules.empty());
    EXPECT_TRUE(document->lsystem().setTypes.empty());
    EXPECT_EQ(document->turtle().current, CLinTurtle());
    EXPECT_EQ(document.notes().size(), 2u);
}
