/*
 * Tests QtUiServices by installing modal runners that act as the user. Each runner receives the
 * message box or file dialog, checks what it shows, presses a button or accepts, and returns the
 * result, with no event loop. Cases cover nested runners, message box buttons and Escape answers,
 * save and open dialogs, file names that are not UTF-8, the Csound manual lookup, and the message
 * shown when opening fails. Tests point MORVANE_SHELL at a small script written into a temporary
 * directory, then check the messages its exit status brings about or the arguments it logged.
 */
#include "framework/tests/scoped_environment.h"
#include "framework/tests/temporary_directory.h"
#include "framework/ui_services.h"
#include "framework/widgets/application.h"
#include "framework/widgets/modal_runner.h"
#include "framework/widgets/qt_ui_services.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace morvane::framework {
namespace {

using test_support::ScopedEnvironment;
using test_support::TemporaryDirectory;

class QtUiServicesTest : public ::testing::Test
{
protected:
    // Widgets need a QApplication; the test stops when no display allows one.
    void SetUp() override { ASSERT_NE(ensureApplication(), nullptr); }

    // The directory is declared before services, so its path exists when services is built; the
    // manual is looked for only at manual/index.html inside it, which each test creates or leaves
    // absent.
    TemporaryDirectory directory;
    QtUiServices services{{directory.file("manual/index.html")}};
};

TEST(ModalRunner, RunsTheInstalledRunnerAndRestoresThePreviousOne)
{
    ASSERT_NE(ensureApplication(), nullptr);
    QDialog dialog;
    std::vector<std::string> seen;
    // Runners nest: the inner one shadows outer while it lives, and its destructor puts outer
    // back, as the second call shows.
    const ScopedModalRunner outer([&](QDialog& shown) {
        EXPECT_EQ(&shown, &dialog);
        seen.push_back("outer");
        return 7;
    });
    {
        const ScopedModalRunner inner([&](QDialog&) {
            seen.push_back("inner");
            return 8;
        });
        EXPECT_EQ(runModal(dialog), 8);
    }
    EXPECT_EQ(runModal(dialog), 7);
    EXPECT_EQ(seen, (std::vector<std::string>{"inner", "outer"}));
}

TEST_F(QtUiServicesTest, MessageBoxesShowTheTextAndAnswerWithTheButtonPressed)
{
    const struct
    {
        MessageBoxButtons buttons;
        MessageBoxIcon icon;
        QMessageBox::StandardButton pressed; // NoButton: closed with Escape
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon shownIcon;
        int answer;
    } cases[] = {
        {MessageBoxButtons::Ok, MessageBoxIcon::Stop, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Critical, IdOk},
        {MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation, QMessageBox::Yes,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, IdYes},
        {MessageBoxButtons::YesNo, MessageBoxIcon::Exclamation, QMessageBox::NoButton,
         QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning, IdNo},
        {MessageBoxButtons::YesNoCancel, MessageBoxIcon::Question, QMessageBox::No,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, IdNo},
        {MessageBoxButtons::OkCancel, MessageBoxIcon::Information, QMessageBox::NoButton,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information, IdCancel},
        {MessageBoxButtons::Ok, MessageBoxIcon::None, QMessageBox::NoButton, QMessageBox::Ok,
         QMessageBox::NoIcon, IdOk},
    };
    // Each case installs its own runner, which is destroyed at the end of the iteration.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.answer);
        const ScopedModalRunner runner([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            if (box == nullptr)
                return 0;
            EXPECT_EQ(box->text(), QString::fromUtf8("Caf\u00E9 ist zu.\nWeiter?"));
            EXPECT_EQ(box->windowTitle(), "TITLE");
            EXPECT_EQ(box->standardButtons(), entry.shown);
            EXPECT_EQ(box->icon(), entry.shownIcon);
            // reject stands for Escape or the close box: no button is clicked, so messageBox
            // answers with the no-decision value, Cancel, or No for YesNo.
            if (entry.pressed == QMessageBox::NoButton)
                box->reject();
            else
                box->button(entry.pressed)->click();
            // messageBox does not use what runModal returns; it reads the clicked button instead.
            return box->result();
        });
        // The byte \xE9 in the text is not UTF-8 and is expected to show as é.
        EXPECT_EQ(
            services.messageBox("Caf\xE9 ist zu.\nWeiter?", "TITLE", entry.buttons, entry.icon),
            entry.answer);
    }
}

TEST_F(QtUiServicesTest, SaveDialogOffersTheFiltersAndAppendsTheDefaultExtension)
{
    // The chosen name has no extension, so the default one is appended: "new score" becomes "new
    // score.osc".
    const std::string chosen = directory.file("new score");
    const ScopedModalRunner runner([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_NE(files, nullptr);
        if (files == nullptr)
            return 0;
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
        // The Windows pattern "*.*" becomes Qt's "*".
        EXPECT_EQ(files->nameFilters(), (QStringList{"Morvane score (*.osc)", "All files (*)"}));
        EXPECT_EQ(files->defaultSuffix(), "osc");
        // Overwrite confirmation stays on, so Qt itself asks before replacing a file whose name it
        // shows.
        EXPECT_FALSE(files->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(files->windowTitle(), "Save score");
        files->selectFile(QString::fromStdString(chosen));
        // QFileDialog hides accept() behind its own; the dialog's is the user's OK.
        static_cast<QDialog*>(files)->accept();
        return files->result();
    });
    const FileDialogRequest request{.save = true,
                                    .title = "Save score",
                                    .filter = "Morvane score (*.osc)|*.osc|All files (*.*)|*.*||",
                                    .defaultExtension = "osc",
                                    .initialName = "Score00.osc"};
    // The initial name Score00.osc is selected at first, but the runner's choice replaces it.
    EXPECT_EQ(services.fileDialog(request), chosen + ".osc");
}

TEST_F(QtUiServicesTest, CancelledOpenDialogGivesNoFile)
{
    // Only the dialog's kind is checked; rejecting makes runModal return something other than
    // Accepted, so fileDialog gives nullopt.
    const ScopedModalRunner runner([](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(files->fileMode(), QFileDialog::ExistingFile);
        dialog.reject();
        return dialog.result();
    });
    // The request's defaults open an existing file, as the runner checks.
    FileDialogRequest request;
    request.filter = "Midifile (*.mid)|*.mid||";
    EXPECT_EQ(services.fileDialog(request), std::nullopt);
}

// Names are UTF-8 in the boxes and dialogs; a proposed name that is not
// UTF-8 and that the user takes as it is names the same file.
TEST_F(QtUiServicesTest, NamesShowAsUtf8AndAnUneditedChoiceKeepsItsBytes)
{
    // A folder whose name is valid UTF-8 holds the files of every case.
    const std::string folder = directory.file("Lieder f\xC3\xBCr Anna");
    std::filesystem::create_directory(folder);
    QString shownText;
    {
        const ScopedModalRunner runner([&](QDialog& dialog) {
            // The runner only records the text and returns without pressing a button.
            shownText = qobject_cast<QMessageBox*>(&dialog)->text();
            return 0;
        });
        services.messageBox(folder + "/St\xC3\xA4ndchen.osc was not found.", "PALVERO",
                            MessageBoxButtons::Ok, MessageBoxIcon::Stop);
    }
    // The UTF-8 path in the message shows as the same characters.
    EXPECT_EQ(shownText,
              QString::fromStdString(folder) + QString::fromUtf8("/Ständchen.osc was not found."));

    // Case one takes a UTF-8 name as it is; case two takes a name with a non-UTF-8 byte unedited
    // and keeps its bytes; case three types a new name, stored as UTF-8; case four starts empty
    // and types a name without an extension, which gets .osc.
    const struct
    {
        std::string initialName;
        QString typed; // empty: the proposed name is taken
        std::string chosen;
    } cases[] = {
        {folder + "/St\xC3\xA4ndchen.osc", {}, folder + "/St\xC3\xA4ndchen.osc"},
        {folder + "/Abendst\xE4ndchen.osc", {}, folder + "/Abendst\xE4ndchen.osc"},
        {folder + "/Abendst\xE4ndchen.osc", QString::fromUtf8("Abendstück.osc"),
         folder + "/Abendst\xC3\xBC"
                  "ck.osc"},
        {"", QString::fromStdString(folder) + QString::fromUtf8("/Ständchen"),
         folder + "/St\xC3\xA4ndchen.osc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        const ScopedModalRunner runner([&](QDialog& dialog) {
            auto* files = qobject_cast<QFileDialog*>(&dialog);
            // With an initial path, the dialog opens in that path's folder; with none, where it
            // opens is not checked.
            if (!c.initialName.empty()) {
                EXPECT_EQ(files->directory().absolutePath(), QString::fromStdString(folder));
            }
            if (!c.typed.isEmpty())
                files->selectFile(c.typed);
            // Accepting without selectFile takes the name the dialog proposed.
            static_cast<QDialog*>(files)->accept();
            return files->result();
        });
        const FileDialogRequest request{.save = true,
                                        .title = "Save score",
                                        .filter = "Morvane score (*.osc)|*.osc||",
                                        .defaultExtension = "osc",
                                        .initialName = c.initialName};
        EXPECT_EQ(services.fileDialog(request), c.chosen);
    }

    // Qt asks before replacing the file that the text names in UTF-8, not
    // the one that keeps its bytes: that one is asked about here.
    const std::string older = folder + "/Abendst\xE4ndchen.osc";
    // The file with the kept bytes now exists, so fileDialog must ask about it itself before
    // returning it.
    std::ofstream(older) << "kept";
    // No must give nullopt and Yes the kept path; each time exactly one question is asked, titled
    // with the dialog's title.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        std::vector<QString> questions;
        const ScopedModalRunner runner([&](QDialog& dialog) {
            // One runner serves both the file dialog and the replace question, told apart by their
            // type.
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                questions.push_back(box->windowTitle() + ": " + box->text());
                box->button(answer)->click();
                return box->result();
            }
            static_cast<QDialog*>(&dialog)->accept();
            return dialog.result();
        });
        // With no filter and no default extension, the accepted name is exactly the initial one.
        const FileDialogRequest request{.save = true,
                                        .title = "Save score",
                                        .filter = {},
                                        .defaultExtension = {},
                                        .initialName = older};
        EXPECT_EQ(services.fileDialog(request),
                  answer == QMessageBox::Yes ? std::optional(older) : std::nullopt);
        // The question names only the file, with its non-UTF-8 byte shown as ä.
        EXPECT_EQ(questions, std::vector<QString>{QString::fromUtf8(
                                 "Save score: Abendständchen.osc already exists.\n"
                                 "Do you want to replace it?")});
    }
}

TEST_F(QtUiServicesTest, CsoundHelpWithoutTheManualSaysItIsNotInstalled)
{
    std::vector<std::string> shown;
    // The runner clicks OK; the test expects one box whose text contains the missing-manual
    // sentence.
    const ScopedModalRunner runner([&](QDialog& dialog) {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        shown.push_back(box->text().toStdString());
        EXPECT_EQ(box->windowTitle(), "PALVERO");
        box->button(QMessageBox::Ok)->click();
        return box->result();
    });
    // The fixture's manual/index.html was never created, so the manual is not found.
    services.showHelp("CSOUND.HLP", "PALVERO");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("The Csound manual is not installed."), std::string::npos);
}

TEST_F(QtUiServicesTest, AFileThatNoProgramOpensIsNamedInOneMessage)
{
    const std::string page = directory.file("Morvane.htm");
    std::ofstream(page) << "<html></html>";
    const std::string sound = directory.file("song.wav");
    std::ofstream(sound) << "RIFF";
    const std::string missing = directory.file("missing.wav");
    // An opener that exits 0 shows nothing unless the file is missing; a non-zero exit names the
    // file with a hint that depends on whether it is a help page; a missing file is reported even
    // when the opener exits 0.
    const struct
    {
        std::string file;
        bool helpPage;
        const char* opener;
        std::string message;
    } cases[] = {
        {page, true, "exit 0", ""},
        {page, true, "echo 'xdg-open: no method available' >&2; exit 3",
         "No program opened the help page\n" + page + "\nOpen it in a web browser."},
        {directory.file("Missing.htm"), true, "exit 0",
         "No program opened the help page\n" + directory.file("Missing.htm") +
             "\nOpen it in a web browser."},
        {sound, false, "exit 0", ""},
        {sound, false, "exit 4",
         "No program opened\n" + sound + "\nThe desktop has no program for files of this kind."},
        {missing, false, "exit 0", "No program opened\n" + missing + "\nThe file does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.opener);
        const std::string shell = directory.file("shell");
        std::ofstream(shell) << "#!/bin/sh\n" << c.opener << "\n";
        std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
        // MORVANE_SHELL points the services at this case's script and is restored when the
        // iteration ends.
        const ScopedEnvironment useShell("MORVANE_SHELL", shell);
        std::vector<std::pair<QString, QString>> shown;
        const ScopedModalRunner runner([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            shown.emplace_back(box->windowTitle(), box->text());
            // Boxes are recorded and accepted without a button; the answer is not used here.
            return QDialog::Accepted;
        });

        if (c.helpPage)
            services.showHelp(c.file, "Brevok");
        else
            services.shellExecute("open", c.file, "Brevok");
        // The opener's end arrives as an event; wait for it to be handled.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // openWatched parents a QSocketNotifier to the application and deletes it later once the
        // opener ends, so the loop polls events and flushes deferred deletes until none is left or
        // 20 seconds pass.
        while (!QCoreApplication::instance()
                    ->findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly)
                    .isEmpty() &&
               std::chrono::steady_clock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The box count is checked only after the notifier is gone, so a report that arrives late
        // is still seen.
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, "Brevok");
        EXPECT_EQ(shown[0].second.toStdString(), c.message);
    }
}

TEST_F(QtUiServicesTest, CsoundHelpOpensTheInstalledManual)
{
    // The manual now exists where the fixture looks, so showHelp opens it instead of showing a
    // box.
    std::filesystem::create_directories(directory.path() / "manual");
    const std::string manual = directory.file("manual/index.html");
    std::ofstream(manual) << "<html></html>";
    const std::string log = directory.file("shell.log");
    const std::string shell = directory.file("shell");
    // The script writes its arguments to a temporary file and renames it, so the log appears only
    // once it is complete.
    std::ofstream(shell) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << log << ".tmp'\nmv '" << log
                         << ".tmp' '" << log << "'\n";
    std::filesystem::permissions(shell, std::filesystem::perms::owner_all);
    const ScopedEnvironment useShell("MORVANE_SHELL", shell);
    // Any dialog fails the test, because a manual that is found needs no message.
    const ScopedModalRunner noDialogs([](QDialog&) {
        ADD_FAILURE() << "no dialog expected";
        return 0;
    });

    // The lower-case name is recognised as the Csound help file too.
    services.showHelp("csound.hlp", "PALVERO");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The script runs apart from the event loop, so the test waits for the log file and not for
    // events.
    while (!std::filesystem::exists(log) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(log);
    std::stringstream arguments;
    arguments << in.rdbuf();
    // The opener receives the verb and the manual's path, one per line.
    EXPECT_EQ(arguments.str(), "open\n" + manual + "\n");
}

} // namespace
} // namespace morvane::framework
