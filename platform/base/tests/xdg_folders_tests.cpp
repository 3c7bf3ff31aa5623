#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/base/xdg_folders.hpp"

namespace platform::xdg {
namespace {

// Sets or unsets a variable for one test and restores it afterwards.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1); else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(XdgFolders, VariablesWinWhenAbsolute) {
    ScopedVariable home("HOME", "/home/ada");
    ScopedVariable data("XDG_DATA_HOME", "/data");
    ScopedVariable state("XDG_STATE_HOME", "/state");
    ScopedVariable config("XDG_CONFIG_HOME", "/config");
    EXPECT_EQ(applicationSupportFolder(), "/data/Quorvane");
    EXPECT_EQ(logsFolder(), "/state/Quorvane/logs");
    EXPECT_EQ(preferencesFolder(), "/config/Quorvane");
}

TEST(XdgFolders, UnsetOrRelativeVariablesFallBackToTheHomeFolder) {
    ScopedVariable home("HOME", "/home/ada");
    ScopedVariable data("XDG_DATA_HOME", "relative/data");
    ScopedVariable state("XDG_STATE_HOME", nullptr);
    ScopedVariable config("XDG_CONFIG_HOME", "");
    ScopedVariable cache("XDG_CACHE_HOME", nullptr);
    ScopedVariable runtime("XDG_RUNTIME_DIR", "run");
    EXPECT_EQ(applicationSupportFolder(), "/home/ada/.local/share/Quorvane");
    EXPECT_EQ(logsFolder(), "/home/ada/.local/state/Quorvane/logs");
    EXPECT_EQ(configHome(), "/home/ada/.config");
    EXPECT_EQ(cacheHome(), "/home/ada/.cache");
    EXPECT_EQ(runtimeDir(), std::nullopt);
}

TEST(XdgFolders, HomeComesFromThePasswordDatabaseWithoutHome) {
    ScopedVariable home("HOME", nullptr);
    EXPECT_TRUE(homeFolder().is_absolute());
}

TEST(XdgFolders, OnlyALeadingHomeFolderIsShownAsTilde) {
    ScopedVariable home("HOME", "/home/u");
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/Calls", "~/Calls"}, {"/home/u", "~"},           {"/home/uu/x", "/home/uu/x"},
        {"/data/calls", "/data/calls"}, {"/srv/home/u/x", "/srv/home/u/x"}, {"/home/u/a/home/u", "~/a/home/u"},
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(abbreviatingHome(path), shown) << path;
    ScopedVariable root("HOME", "/");
    EXPECT_EQ(abbreviatingHome("/data"), "/data");
}

}  // namespace
}  // namespace platform::xdg
