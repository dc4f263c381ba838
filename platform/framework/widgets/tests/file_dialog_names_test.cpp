/*
 * Tests the conversion of Windows-style filters (description|patterns pairs separated by bars and
 * ended by a double bar) into Qt name filters joined by ";;". It also tests the rule that a
 * default extension is added only to a last path component that has no dot.
 */
#include "framework/widgets/file_dialog_names.h"

#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

TEST(FileDialogNames, FiltersBecomeQtNameFilters)
{
    const struct
    {
        const char* windows;
        const char* qt;
    } cases[] = {
        {"Morvane score (*.osc)|*.osc|All files (*.*)|*.*||",
         "Morvane score (*.osc);;All files (*)"},
        {"Midifile (*.mid)|*.mid||", "Midifile (*.mid)"},
        // A description without its own group gets the converted one.
        {"Scores|*.sco;*.orc||", "Scores (*.sco *.orc)"},
        {"Mixed (*.sco;*.*)|*.sco;*.*||", "Mixed (*.sco *)"},
        // A group that is not the pattern list stays part of the description.
        {"Score (text)|*.sco||", "Score (text) (*.sco)"},
        {"|*.dat||", "(*.dat)"},
        {"No end|*.sco", "No end (*.sco)"},
        {"Nothing to match||All|*||", "All (*)"},
        {"", ""},
        {"||", ""},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(qtNameFilter(entry.windows), entry.qt) << entry.windows;
}

TEST(FileDialogNames, DefaultExtensionOnlyForNamesWithoutADot)
{
    EXPECT_EQ(withDefaultExtension("/tmp/song", "osc"), "/tmp/song.osc");
    EXPECT_EQ(withDefaultExtension("/tmp/song.sco", "osc"), "/tmp/song.sco");
    // A dot in a folder name does not count; only the last component is checked.
    EXPECT_EQ(withDefaultExtension("/tmp/dir.v2/song", "osc"), "/tmp/dir.v2/song.osc");
    // A trailing dot counts as an extension, so nothing is added; nothing is added to an empty
    // name or to a path ending in a slash either.
    EXPECT_EQ(withDefaultExtension("/tmp/song.", "osc"), "/tmp/song.");
    EXPECT_EQ(withDefaultExtension("/tmp/song", ""), "/tmp/song");
    EXPECT_EQ(withDefaultExtension("", "osc"), "");
    EXPECT_EQ(withDefaultExtension("/tmp/", "osc"), "/tmp/");
}

} // namespace
} // namespace morvane::framework
