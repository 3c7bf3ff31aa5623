#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/xdg_folders.hpp"
#include "test_support/environment/scoped_environment.hpp"

namespace platform::xdg {
namespace {

using test_support::ScopedEnvironment;

TEST(XdgFolders, VariablesWinWhenAbsolute) {
    ScopedEnvironment home("HOME", "/home/ada");
    ScopedEnvironment data("XDG_DATA_HOME", "/data");
    ScopedEnvironment state("XDG_STATE_HOME", "/state");
    ScopedEnvironment config("XDG_CONFIG_HOME", "/config");
    EXPECT_EQ(applicationSupportFolder(), "/data/Quorvane");
    EXPECT_EQ(logsFolder(), "/state/Quorvane/logs");
    EXPECT_EQ(preferencesFolder(), "/config/Quorvane");
}

TEST(XdgFolders, UnsetOrRelativeVariablesFallBackToTheHomeFolder) {
    ScopedEnvironment home("HOME", "/home/ada");
    ScopedEnvironment data("XDG_DATA_HOME", "relative/data");
    ScopedEnvironment state("XDG_STATE_HOME", std::nullopt);
    ScopedEnvironment config("XDG_CONFIG_HOME", "");
    ScopedEnvironment cache("XDG_CACHE_HOME", std::nullopt);
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(applicationSupportFolder(), "/home/ada/.local/share/Quorvane");
    EXPECT_EQ(logsFolder(), "/home/ada/.local/state/Quorvane/logs");
    EXPECT_EQ(configHome(), "/home/ada/.config");
    EXPECT_EQ(cacheHome(), "/home/ada/.cache");
    EXPECT_EQ(runtimeDir(), std::nullopt);
}

TEST(XdgFolders, HomeComesFromThePasswordDatabaseWithoutHome) {
    ScopedEnvironment home("HOME", std::nullopt);
    EXPECT_TRUE(homeFolder().is_absolute());
}

TEST(XdgFolders, OnlyALeadingHomeFolderIsShownAsTilde) {
    ScopedEnvironment home("HOME", "/home/u");
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Calls", "~/Calls"}, {"/home/u", "~"},           {"/home/uu/x", "/home/uu/x"},
        {"/data/calls", "/data/calls"}, {"/srv/home/u/x", "/srv/home/u/x"}, {"/home/u/a/home/u", "~/a/home/u"},
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(abbreviatingHome(path), shown) << path;
    ScopedEnvironment root("HOME", "/");
    EXPECT_EQ(abbreviatingHome("/data"), "/data");
}

}  // namespace
}  // namespace platform::xdg
