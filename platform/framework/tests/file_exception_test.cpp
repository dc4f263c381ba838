/*
 * Tests FileException messages, the mapping from errno values to FileCause, and
 * throwFileException. Each exception carries a cause, the file name and the system error.
 * message() and what() give the same text, built from the cause with the name inserted literally.
 * The last test goes through File::open to show that for a missing path, the message names the
 * missing folder nearest the root while fileName() keeps the full path.
 */
#include "framework/file.h"
#include "framework/file_exception.h"
#include "temporary_directory.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace morvane::framework {
namespace {

TEST(FileException, NamesTheFileInTheMessageOfEveryCause)
{
    // One entry per cause, each checked for both its text and the name placed in it.
    const std::vector<std::pair<FileCause, std::string>> messages = {
        {FileCause::None, "No error occurred."},
        {FileCause::Generic, "An unknown error occurred while accessing song.osc."},
        {FileCause::FileNotFound, "song.osc was not found."},
        {FileCause::BadPath, "song.osc contains an invalid path."},
        {FileCause::TooManyOpenFiles,
         "song.osc could not be opened because there are too many open files."},
        {FileCause::AccessDenied, "Access to song.osc was denied."},
        {FileCause::InvalidFile, "An invalid file handle was associated with song.osc."},
        {FileCause::RemoveCurrentDir,
         "song.osc could not be removed because it is the current directory."},
        {FileCause::DirectoryFull, "song.osc could not be created because the directory is full."},
        {FileCause::BadSeek, "Seek failed on song.osc"},
        {FileCause::HardIO, "A hardware I/O error was reported while accessing song.osc."},
        {FileCause::SharingViolation, "A sharing violation occurred while accessing song.osc."},
        {FileCause::LockViolation, "A locking violation occurred while accessing song.osc."},
        {FileCause::DiskFull, "Disk full while accessing song.osc."},
        {FileCause::EndOfFile, "An attempt was made to access song.osc past its end."},
    };
    for (const auto& [cause, message] : messages) {
        const FileException exception(cause, "song.osc");
        EXPECT_EQ(exception.message(), message);
        // what() returns the same text as message(), so standard handlers show the full message.
        EXPECT_STREQ(exception.what(), message.c_str());
        EXPECT_EQ(exception.cause(), cause);
        EXPECT_EQ(exception.fileName(), "song.osc");
    }
}

TEST(FileException, InsertsTheNameLiterallyAndTreatsUnknownCausesAsGeneric)
{
    // "%1" stays as written: the name is never treated as a format pattern.
    EXPECT_EQ(FileException(FileCause::FileNotFound, "100%1 mix.osc").message(),
              "100%1 mix.osc was not found.");
    // An empty name is inserted as nothing, which leaves two spaces together.
    EXPECT_EQ(FileException(FileCause::AccessDenied, "").message(), "Access to  was denied.");
    // 99 is outside the declared causes and falls back to the Generic text.
    EXPECT_EQ(FileException(static_cast<FileCause>(99), "x").message(),
              "An unknown error occurred while accessing x.");
}

TEST(FileCauseFromErrno, MapsSystemErrorsToCauses)
{
    // Several errno values fold into one cause, while EEXIST, ENOMEM and the unknown -1 all fall
    // to Generic; 0 alone gives None.
    const std::vector<std::pair<int, FileCause>> mapping = {
        {0, FileCause::None},
        {ENOENT, FileCause::FileNotFound},
        {ENOTDIR, FileCause::BadPath},
        {ENAMETOOLONG, FileCause::BadPath},
        {ELOOP, FileCause::BadPath},
        {EINVAL, FileCause::BadPath},
        {EMFILE, FileCause::TooManyOpenFiles},
        {ENFILE, FileCause::TooManyOpenFiles},
        {EACCES, FileCause::AccessDenied},
        {EPERM, FileCause::AccessDenied},
        {EROFS, FileCause::AccessDenied},
        {EISDIR, FileCause::AccessDenied},
        {EBADF, FileCause::InvalidFile},
        {ESPIPE, FileCause::BadSeek},
        {EIO, FileCause::HardIO},
        {ETXTBSY, FileCause::SharingViolation},
        {EBUSY, FileCause::SharingViolation},
        {EWOULDBLOCK, FileCause::SharingViolation},
        {ENOLCK, FileCause::LockViolation},
        {ENOSPC, FileCause::DiskFull},
        {EDQUOT, FileCause::DiskFull},
        {EFBIG, FileCause::DiskFull},
        {EEXIST, FileCause::Generic},
        {ENOMEM, FileCause::Generic},
        {-1, FileCause::Generic},
    };
    for (const auto& [err, cause] : mapping) {
        EXPECT_EQ(fileCauseFromErrno(err), cause) << "errno " << err;
    }
}

TEST(ThrowFileException, KeepsCauseNameAndSystemError)
{
    const struct
    {
        int error;
        FileCause cause;
        const char* message;
    } cases[] = {
        {ENOSPC, FileCause::DiskFull, "Disk full while accessing /mnt/full/score.sco."},
        // The file-size limit leaves no room as a full disk does, and says so.
        {EFBIG, FileCause::DiskFull, "File too large while accessing /mnt/full/score.sco."},
        {EACCES, FileCause::AccessDenied, "Access to /mnt/full/score.sco was denied."},
    };
    for (const auto& c : cases) {
        try {
            throwFileException(c.error, "/mnt/full/score.sco");
            ADD_FAILURE() << "nothing was thrown";
        } catch (const FileException& exception) {
            EXPECT_EQ(exception.cause(), c.cause);
            EXPECT_EQ(exception.fileName(), "/mnt/full/score.sco");
            // osError keeps the raw errno, so ENOSPC and EFBIG stay distinguishable although both
            // map to DiskFull.
            EXPECT_EQ(exception.osError(), c.error);
            EXPECT_EQ(exception.message(), c.message);
        }
    }
}

// A file that cannot be found because a folder on its way is missing names
// that folder, the one nearest the root, so that the user looks for it and
// not for the file.
TEST(ThrowFileException, AMissingFolderIsNamedInPlaceOfItsFile)
{
    const test_support::TemporaryDirectory directory;
    const std::string here = directory.path().string();
    const struct
    {
        std::string path;
        std::string named;
    } cases[] = {
        {here + "/missing.osc", here + "/missing.osc"},
        {here + "/no such folder/out.mid", here + "/no such folder"},
        {here + "/a/b/c/out.mid", here + "/a"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            File::open(c.path, OpenMode::ReadOnly);
            ADD_FAILURE() << "nothing was thrown";
        } catch (const FileException& exception) {
            EXPECT_EQ(exception.cause(), FileCause::FileNotFound);
            EXPECT_EQ(exception.fileName(), c.path);
            // The system error stays ENOENT even when the message names a folder instead of the
            // file.
            EXPECT_EQ(exception.osError(), ENOENT);
            EXPECT_EQ(exception.message(), c.named + " was not found.");
        }
    }
}

} // namespace
} // namespace morvane::framework
