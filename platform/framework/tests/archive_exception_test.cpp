/*
 * Checks the sentence each archive failure cause gives, first with the place for the file name
 * left empty and then with a name filled in.
 */
#include "framework/archive_exception.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace morvane::framework {
namespace {

TEST(ArchiveException, LeavesThePlaceOfTheNameEmpty)
{
    // A cause outside the enumeration, here -5, falls back to the Generic sentence instead of
    // failing.
    const std::vector<std::pair<ArchiveCause, std::string>> messages = {
        {ArchiveCause::None, "No error occurred."},
        {ArchiveCause::Generic, "An unknown error occurred while accessing ."},
        {ArchiveCause::WriteOnLoading, "An attempt was made to write to the reading ."},
        {ArchiveCause::EndOfFile, "An attempt was made to access  past its end."},
        {ArchiveCause::ReadOnStoring, "An attempt was made to read from the writing ."},
        {ArchiveCause::BadIndex, " has a bad format."},
        {ArchiveCause::BadClass, " contained an unexpected object."},
        {ArchiveCause::BadSchema, " contains an incorrect schema."},
        {static_cast<ArchiveCause>(-5), "An unknown error occurred while accessing ."},
    };
    for (const auto& [cause, message] : messages) {
        const ArchiveException exception(cause);
        EXPECT_EQ(exception.cause(), cause);
        EXPECT_EQ(exception.message(), message);
        // what() gives the same text as message(), so code that only sees a std::exception reports
        // the same words.
        EXPECT_STREQ(exception.what(), message.c_str());
    }
}

TEST(ArchiveException, NamesTheFileItWasGiven)
{
    const ArchiveException exception(ArchiveCause::EndOfFile, "/tmp/song.bvk");
    EXPECT_EQ(exception.fileName(), "/tmp/song.bvk");
    // The path goes into the sentence exactly as given, with nothing added around it.
    EXPECT_EQ(exception.message(), "An attempt was made to access /tmp/song.bvk past its end.");
}

} // namespace
} // namespace morvane::framework
