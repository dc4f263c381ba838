/*
 * Checks that parseRenderWindowArguments reads back what renderWindowArguments writes, and that it
 * refuses argument lists that break the form.
 */
#include "framework/render_window_arguments.h"

#include <gtest/gtest.h>

namespace morvane::framework {
namespace {

TEST(RenderWindowArguments, ReadBackWhatWasWritten)
{
    RenderWindowRequest request;
    // A file name that looks like an option must survive as that option's value.
    request.soundFile = "--odd name.wav";
    request.lockDescriptor = 7;
    // The command after the separator is kept whole, its own "--" included.
    request.command = {"/usr/bin/csound", "--", "-W", "piece.orc"};
    request.owner = {.window = 4194311, .frame = {-1280, 24, 1280, 976}, .icon = "vesk"};
    request.fixedLoudness = true;

    const std::vector<std::string> arguments = renderWindowArguments("morvane-render", request);
    const auto read = parseRenderWindowArguments(
        std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->soundFile, request.soundFile);
    EXPECT_EQ(read->lockDescriptor, 7);
    EXPECT_EQ(read->command, request.command);
    EXPECT_EQ(read->owner.window, request.owner.window);
    EXPECT_EQ(read->owner.frame, request.owner.frame);
    EXPECT_EQ(read->owner.icon, "vesk");
    EXPECT_TRUE(read->fixedLoudness);

    // Without an owner nothing of it is written.
    RenderWindowRequest bare;
    bare.command = {"csound"};
    const std::vector<std::string> plain = renderWindowArguments("morvane-render", bare);
    EXPECT_EQ(plain, (std::vector<std::string>{"morvane-render", "--", "csound"}));
    // Without the flag, fixedLoudness reads false.
    EXPECT_FALSE(parseRenderWindowArguments({"--", "csound"})->fixedLoudness);
}

TEST(RenderWindowArguments, RefuseWhatDoesNotFollowTheForm)
{
    // Refused cases: a missing "--" or command, an unknown option, a negative descriptor, a
    // hexadecimal or too-large window, a frame of other than four numbers or with an empty one,
    // options with nothing after them, and a word after --fixed-loudness.
    const std::vector<std::vector<std::string>> refused = {
        {},
        {"--"},
        {"csound"},
        {"--sound-file", "a.wav", "csound"},
        {"--unknown", "1", "--", "csound"},
        {"--lock-descriptor", "-1", "--", "csound"},
        {"--owner-window", "0x400007", "--", "csound"},
        {"--owner-window", "99999999999999999999", "--", "csound"},
        {"--owner-frame", "1,2,3", "--", "csound"},
        {"--owner-frame", "1,2,3,4,5", "--", "csound"},
        {"--owner-frame", "1,2,,4", "--", "csound"},
        {"--icon"},
        {"--fixed-loudness"},
        {"--fixed-loudness", "yes", "--", "csound"},
    };
    for (const auto& arguments : refused) {
        std::string shown;
        for (const std::string& argument : arguments)
            shown += argument + " ";
        EXPECT_FALSE(parseRenderWindowArguments(arguments)) << shown;
    }
}

} // namespace
} // namespace morvane::framework
