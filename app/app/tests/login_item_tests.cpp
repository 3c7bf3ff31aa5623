#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app/login_item.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using test_support::AppLogLines;
using test_support::joined;

// Named like the installed desktop entry, so the desktop shows its name and icon.
constexpr const char* entryName = "app.quorvane.Quorvane.desktop";

class LoginItemTest : public testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", config.path().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

    platform::TemporaryFolder config;
    AppLogLines log{"login-item"};
};

TEST_F(LoginItemTest, TurningOnWritesAnAutostartEntryThatMarksALoginStart) {
    EXPECT_EQ(LoginItem::state(), LoginItem::State::off);
    EXPECT_EQ(LoginItem::set(true), std::nullopt);

    EXPECT_EQ(LoginItem::state(), LoginItem::State::on);
    const fs::path entry = config.path() / "autostart" / entryName;
    const std::string text = platform::readFile(entry);
    const std::string exec = "\nExec=" + fs::read_symlink("/proc/self/exe").string() + " --login-item\n";
    EXPECT_NE(text.find(exec), std::string::npos) << text;
    EXPECT_NE(text.find("\nIcon=app.quorvane.Quorvane\n"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: launch at login on, status 1"});
}

TEST_F(LoginItemTest, TurningOffRemovesTheEntryAndNeverRegisteredIsNoError) {
    ASSERT_EQ(LoginItem::set(true), std::nullopt);
    EXPECT_EQ(LoginItem::set(false), std::nullopt);
    EXPECT_EQ(LoginItem::state(), LoginItem::State::off);
    EXPECT_FALSE(fs::exists(config.path() / "autostart" / entryName));
    EXPECT_EQ(LoginItem::set(false), std::nullopt);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"notice: launch at login on, status 1",
                                                     "notice: launch at login off, status 0",
                                                     "notice: launch at login off, status 0"}));
}

// The tests may run as root, which ignores permission bits, so the refusals
// come from entries of the wrong kind in the way.
TEST_F(LoginItemTest, ARefusalReturnsTheTextTheErrorLineEndsWith) {
    struct Case {
        const char* name;
        bool enabled;
        void (*prepare)(const fs::path& config);
        LoginItem::State after;
    };
    const Case cases[] = {
        {"autostart is a file", true,
         [](const fs::path& c) { platform::writeFileAtomically(c / "autostart", "x"); }, LoginItem::State::off},
        {"entry is a folder with content", false,
         [](const fs::path& c) { fs::create_directories(c / "autostart" / entryName / "inside"); },
         LoginItem::State::off},
        {"entry of the earlier name is a folder with content", true,
         [](const fs::path& c) { fs::create_directories(c / "autostart" / "quorvane.desktop" / "inside"); },
         LoginItem::State::on},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        platform::TemporaryFolder folder;
        setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
        testCase.prepare(folder.path());
        const AppLogLines lines("login-item");

        const auto error = LoginItem::set(testCase.enabled);
        ASSERT_TRUE(error.has_value());
        EXPECT_NE(error->find((folder.path() / "autostart").string()), std::string::npos) << *error;
        const std::string word = testCase.enabled ? "on" : "off";
        EXPECT_EQ(lines.lines(), std::vector<std::string>{"error: launch at login " + word + " failed: " + *error})
            << joined(lines.lines());
        EXPECT_EQ(LoginItem::state(), testCase.after);
    }
}

// Builds before the entry carried the application id wrote "quorvane.desktop":
// it still counts as on, and either change leaves only the new name, if any.
TEST_F(LoginItemTest, AnEntryOfTheEarlierNameCountsAsOnAndIsReplaced) {
    const fs::path autostart = config.path() / "autostart";
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled ? "on" : "off");
        platform::createPrivateDirectories(autostart);
        platform::writeFileAtomically(autostart / "quorvane.desktop", LoginItem::entryText("/usr/bin/quorvane"));
        EXPECT_EQ(LoginItem::state(), LoginItem::State::on);

        EXPECT_EQ(LoginItem::set(enabled), std::nullopt);
        EXPECT_FALSE(fs::exists(autostart / "quorvane.desktop"));
        EXPECT_EQ(fs::exists(autostart / entryName), enabled);
        EXPECT_EQ(LoginItem::state(), enabled ? LoginItem::State::on : LoginItem::State::off);
    }
}

// An installed program, and another copy of it (its build folder), each in a
// folder of their own; the command search finds the installed one when
// `searched` holds it.
class LoginItemRefreshTest : public LoginItemTest {
protected:
    void SetUp() override {
        LoginItemTest::SetUp();
        for (const auto& program : {installed, elsewhere, built}) {
            fs::create_directories(program.parent_path());
            platform::writeFileAtomically(program, "#!/bin/sh\n");
            fs::permissions(program, fs::perms::owner_all);
        }
        fs::create_directories(searched);
        fs::create_symlink(installed, searched / "quorvane");
        savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", searched.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savedPath.c_str(), 1);
        LoginItemTest::TearDown();
    }
    void writeEntry(const fs::path& name, const std::string& text) {
        platform::createPrivateDirectories(config.path() / "autostart");
        platform::writeFileAtomically(config.path() / "autostart" / name, text);
    }
    std::string entry() const {
        const fs::path file = config.path() / "autostart" / entryName;
        return fs::exists(file) ? platform::readFile(file) : "<none>";
    }

    platform::TemporaryFolder programs;
    const fs::path installed = programs.path() / "usr/bin/quorvane";
    const fs::path elsewhere = programs.path() / "opt/q/bin/quorvane";
    const fs::path built = programs.path() / "src/build/app/ui/shell/quorvane";
    const fs::path searched = programs.path() / "searched";
    std::string savedPath;
};

TEST_F(LoginItemRefreshTest, AnInstalledProgramWritesTheCommandThatStartsItAndRefreshesAStaleEntry) {
    const std::string built = LoginItem::entryText(this->built);
    const std::string byName = LoginItem::entryText("quorvane");
    const std::string tweaked = "# mine\n" + built + "X-GNOME-Autostart-Delay=10\n[Desktop Action x]\nExec=other\n";
    struct Case {
        const char* name;
        fs::path running;
        std::optional<std::string> entry;  // none: no entry
        bool earlierName;
        std::string after;
        bool refreshed;
    };
    const Case cases[] = {
        {"installed, found by name, the entry of the build folder", installed, built, false, byName, true},
        {"installed outside the search path", elsewhere, built, false, LoginItem::entryText(elsewhere), true},
        {"installed, under the earlier name", installed, built, true, byName, true},
        {"installed, the user's own lines kept", installed, tweaked, false,
         "# mine\n" + byName + "X-GNOME-Autostart-Delay=10\n[Desktop Action x]\nExec=other\n", true},
        {"installed, the entry already starts it", installed, byName, false, byName, false},
        {"installed, no entry: none is made", installed, std::nullopt, false, "<none>", false},
        {"the build folder's copy leaves the install's entry", this->built, byName, false, byName, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::remove_all(config.path() / "autostart");
        if (testCase.entry) writeEntry(testCase.earlierName ? "quorvane.desktop" : entryName, *testCase.entry);
        EXPECT_EQ(LoginItem::refresh(testCase.running), testCase.refreshed);
        EXPECT_EQ(entry(), testCase.after);
        EXPECT_FALSE(testCase.refreshed && fs::exists(config.path() / "autostart/quorvane.desktop"));
    }
    EXPECT_EQ(joined(log.lines()), joined(std::vector<std::string>(4, "notice: launch at login: the entry now starts this program")));
}

TEST_F(LoginItemRefreshTest, TickingWritesTheNameOnlyForTheInstalledProgramTheSearchFinds) {
    const std::pair<fs::path, fs::path> cases[] = {{installed, "quorvane"}, {elsewhere, elsewhere}, {built, built}};
    for (const auto& [running, command] : cases) {
        EXPECT_EQ(LoginItem::setFor(true, running), std::nullopt);
        EXPECT_EQ(entry(), LoginItem::entryText(command)) << running;
    }
    EXPECT_EQ(LoginItem::command(installed, searched / "quorvane"), "quorvane");
    EXPECT_EQ(LoginItem::command(installed, {}), installed);
}

TEST(LoginItemStatus, MapsLikeTheServiceStatus) {
    const std::pair<int, LoginItem::State> cases[] = {
        {0, LoginItem::State::off}, {1, LoginItem::State::on}, {2, LoginItem::State::needsApproval},
        {3, LoginItem::State::off}, {-1, LoginItem::State::off}, {4, LoginItem::State::off},
    };
    for (const auto& [status, state] : cases) EXPECT_EQ(LoginItem::stateFor(status), state) << status;
}

// The Exec value is quoted for the command line and then escaped as a string, so
// each backslash of the quoting is written twice and a path's own backslash four times.
TEST(LoginItemEntry, QuotesAndEscapesAnExecutablePathWithReservedCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/quorvane", R"(/usr/bin/quorvane --login-item)"},
        {"/opt/My Apps/quorvane", R"("/opt/My Apps/quorvane" --login-item)"},
        {"/opt/My Apps/quor\"vane$", R"("/opt/My Apps/quor\\"vane\\$" --login-item)"},
        {"/opt/a\\b", R"("/opt/a\\\\b" --login-item)"},
        {"/opt/q`uo\"r$v\\ane", R"("/opt/q\\`uo\\"r\\$v\\\\ane" --login-item)"},
        {"/opt/100%/quorvane", R"("/opt/100%%/quorvane" --login-item)"},
    };
    for (const auto& [path, exec] : cases) {
        const std::string text = LoginItem::entryText(path);
        EXPECT_NE(text.find("\nExec=" + std::string(exec) + "\n"), std::string::npos) << path << "\n" << text;
    }
}

}  // namespace
}  // namespace quorvane::app
