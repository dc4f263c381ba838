#include "automation/registry.h"
#include "automation/server_registration.h"
#include "framework/tests/saved_through_file_save.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace morvane::automation;

namespace {

class RegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        directory_ = std::filesystem::temp_directory_path() /
                     ("morvane-registry-" + std::to_string(::getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory_);
    }
    void TearDown() override { std::filesystem::remove_all(directory_); }
    std::string path() const { return (directory_ / "sub" / "registry").string(); }

    std::filesystem::path directory_;
};

} // namespace

TEST_F(RegistryTest, MissingFileIsEmptyAndUpdatesCreateIt)
{
    Registry registry(path());
    EXPECT_TRUE(registry.load().empty());
    registry.update([](Registry::Entries& entries) { entries["A\\B"] = "value with\ttab and %"; });
    EXPECT_EQ(registry.value("a\\b"), "value with\ttab and %");
    EXPECT_FALSE(registry.value("A"));
}

TEST_F(RegistryTest, UpdatesGoThroughTheFrameworksSave)
{
    std::filesystem::create_directories(directory_);
    const std::filesystem::path file = directory_ / "registry";
    // The lock beside the registry is made once and stays.
    std::ofstream(file.string() + ".lock");
    Registry registry(file.string());
    morvane::framework::test_support::expectSavedThroughFileSave(
        file, [&] { registry.update([](Registry::Entries& entries) { entries["A"] = "B"; }); });
    EXPECT_EQ(registry.value("A"), "B");
}

TEST_F(RegistryTest, ServerRegistrationKeepsForeignNamesAndRewritesTheRest)
{
    Registry registry(path());
    const Guid clsid = Guid::fromText("{38E0343B-8FAF-11CF-BB20-444553540000}");
    const std::string classKey = "CLSID\\{38E0343B-8FAF-11CF-BB20-444553540000}";
    registry.update([&](Registry::Entries& entries) {
        entries["PALVERO.CSOUND"] = "A descriptive name";
        entries[classKey + "\\InProcServer32"] = "/old/libpalvero.so";
    });
    registerInProcessClass(registry, "PALVERO.CSOUND", clsid, "/new/libpalvero.so");
    registerInProcessClass(registry, "PALVERO.CSOUND", clsid, "/new/libpalvero.so");

    const Registry::Entries entries = registry.load();
    EXPECT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries.at("PALVERO.CSOUND"), "A descriptive name");
    EXPECT_EQ(entries.at(classKey), "PALVERO.CSOUND");
    EXPECT_EQ(entries.at("PALVERO.CSOUND\\CLSID"), "{38E0343B-8FAF-11CF-BB20-444553540000}");
    EXPECT_EQ(entries.at(classKey + "\\ProgID"), "PALVERO.CSOUND");
    EXPECT_EQ(entries.at(classKey + "\\InProcServer32"), "/new/libpalvero.so");
}

TEST(RegistryPath, FollowsTheEnvironment)
{
    ::setenv("MORVANE_REGISTRY", "/x/registry", 1);
    EXPECT_EQ(Registry::defaultPath(), "/x/registry");
    ::unsetenv("MORVANE_REGISTRY");
    ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(Registry::defaultPath(), "/cfg/morvane/registry");
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/home/u", 1);
    EXPECT_EQ(Registry::defaultPath(), "/home/u/.config/morvane/registry");
}
