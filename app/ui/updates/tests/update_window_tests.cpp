#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include "app/test_support/updates/update_feed_server.hpp"
#include "app/app/updater.hpp"
#include "app/ui/updates/update_window.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using app::ReadyToInstallChoice;
using app::UpdateFoundChoice;
using test_support::qt::processEventsUntil;

app::UpdateItem release() {
    app::UpdateItem item;
    item.version = "300";
    item.displayVersion = "1.5";
    return item;
}

enum class Step { checking, found, upToDate, downloading, ready, error };

// Shows `step` with replies that write down what they were given.
void show(UpdateWindow& window, Step step, std::vector<std::string>& replies) {
    auto said = [&replies](std::string text) { return [&replies, text] { replies.push_back(text); }; };
    switch (step) {
    case Step::checking:
        window.showCheckingForUpdates(said("cancel"));
        return;
    case Step::found:
        window.showUpdateFound(release(), "1.4 (212)", true, [&replies](UpdateFoundChoice choice) {
            const char* names[] = {"install", "remind me later", "skip this version"};
            replies.push_back(names[static_cast<int>(choice)]);
        });
        return;
    case Step::upToDate:
        window.showUpToDate("1.4 (212)", said("acknowledged"));
        return;
    case Step::downloading:
        window.showDownloadStarted(release(), said("cancel"));
        return;
    case Step::ready:
        window.showReadyToInstall(release(), [&replies](ReadyToInstallChoice choice) {
            replies.push_back(choice == ReadyToInstallChoice::installAndRelaunch ? "install and relaunch" : "later");
        });
        return;
    case Step::error:
        window.showError(app::UpdateError("The update is improperly signed and could not be validated."),
                         said("acknowledged"));
        return;
    }
}

class UpdateWindowTest : public testing::Test {
protected:
    UpdateWindow window;
    std::vector<std::string> replies;
};

struct LookCase {
    Step step;
    const char* title;
    const char* message;
    QStringList buttons;
    bool progress;
};

TEST_F(UpdateWindowTest, EachStepShowsItsTextsAndButtons) {
    const LookCase cases[] = {
        {Step::checking, "Checking for updates…", "", {"Cancel"}, true},
        {Step::found,
         "A new version of Quorvane is available!",
         "Quorvane 1.5 is now available—you have 1.4 (212). Would you like to download it now?",
         {"Skip This Version", "Remind Me Later", "Install Update"},
         false},
        {Step::downloading, "Downloading update…", "Quorvane 1.5", {"Cancel"}, true},
        {Step::ready,
         "Ready to Install",
         "Quorvane 1.5 is downloaded and verified. Install it and relaunch Quorvane now?",
         {"Later", "Install and Relaunch"},
         false},
        {Step::upToDate, "You're up to date!", "Quorvane 1.4 (212) is currently the newest version available.", {"OK"}, false},
        {Step::error, "Update Error!", "The update is improperly signed and could not be validated.", {"OK"}, false},
    };
    // One window through all steps, as a session uses it.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.title);
        show(window, testCase.step, replies);
        ASSERT_NE(window.window(), nullptr);
        EXPECT_TRUE(window.window()->isVisible());
        EXPECT_EQ(window.window()->windowTitle(), "Software Update");
        EXPECT_EQ(window.title(), QString::fromUtf8(testCase.title));
        EXPECT_EQ(window.message(), QString::fromUtf8(testCase.message));
        EXPECT_EQ(window.buttonTexts(), testCase.buttons);
        EXPECT_EQ(window.progressBar() != nullptr, testCase.progress);
        // The last button is the one Return presses.
        EXPECT_TRUE(window.button(testCase.buttons.back())->isDefault());
    }
    EXPECT_TRUE(replies.empty());
}

struct ClickCase {
    Step step;
    const char* button;
    const char* reply;
};

TEST_F(UpdateWindowTest, AClickGivesItsReplyExactlyOnce) {
    const ClickCase cases[] = {
        {Step::checking, "Cancel", "cancel"},
        {Step::found, "Install Update", "install"},
        {Step::found, "Remind Me Later", "remind me later"},
        {Step::found, "Skip This Version", "skip this version"},
        {Step::downloading, "Cancel", "cancel"},
        {Step::ready, "Install and Relaunch", "install and relaunch"},
        {Step::ready, "Later", "later"},
        {Step::upToDate, "OK", "acknowledged"},
        {Step::error, "OK", "acknowledged"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.reply) + " from " + testCase.button);
        UpdateWindow fresh;
        std::vector<std::string> said;
        show(fresh, testCase.step, said);
        QPushButton* button = fresh.button(testCase.button);
        ASSERT_NE(button, nullptr);
        button->click();
        button->click();
        fresh.window()->close();
        for (QPushButton* other : fresh.window()->findChildren<QPushButton*>()) other->click();
        EXPECT_EQ(said, std::vector<std::string>{testCase.reply});
    }
}

TEST_F(UpdateWindowTest, ClosingTheWindowCancelsOrPutsOff) {
    const std::pair<Step, const char*> cases[] = {
        {Step::checking, "cancel"},     {Step::found, "remind me later"}, {Step::downloading, "cancel"},
        {Step::ready, "later"},         {Step::upToDate, "acknowledged"}, {Step::error, "acknowledged"},
    };
    for (const auto& [step, reply] : cases) {
        SCOPED_TRACE(reply);
        UpdateWindow fresh;
        std::vector<std::string> said;
        show(fresh, step, said);
        fresh.window()->close();
        EXPECT_FALSE(fresh.window()->isVisible());
        fresh.window()->close();
        EXPECT_EQ(said, std::vector<std::string>{reply});
    }
}

TEST_F(UpdateWindowTest, ProgressFillsTheBarAndAnUnknownLengthKeepsItBusy) {
    show(window, Step::downloading, replies);
    QProgressBar* bar = window.progressBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 0);  // busy until the length is known
    struct Case {
        std::uint64_t received;
        std::uint64_t expected;
        int maximum;
        int value;
    };
    const Case cases[] = {
        {512, 1024, 1000, 500},
        {1024, 1024, 1000, 1000},
        {3ull << 30, 6ull << 30, 1000, 500},  // beyond an int
        {10, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.received) + " of " + std::to_string(c.expected));
        window.showDownloadProgress(c.received, c.expected);
        EXPECT_EQ(bar->maximum(), c.maximum);
        if (c.maximum != 0) {
            EXPECT_EQ(bar->value(), c.value);
        }
    }
}

TEST_F(UpdateWindowTest, AnOldStepsButtonsAndDismissAnswerNothing) {
    show(window, Step::found, replies);
    QPushButton* install = window.button("Install Update");
    show(window, Step::downloading, replies);
    install->click();  // still alive until the event loop deletes it
    EXPECT_TRUE(replies.empty());

    window.dismiss();
    EXPECT_FALSE(window.window()->isVisible());
    window.window()->close();
    EXPECT_TRUE(replies.empty());
}

// The real windows, the update machinery and an https feed on 127.0.0.1: the
// package is installed only after the two clicks.
TEST_F(UpdateWindowTest, InstallUpdateThenInstallAndRelaunchInstallsTheVerifiedPackage) {
    platform::TemporaryFolder folder;
    app::testing_support::UpdateFeedServer server(folder.path());
    const auto windows = std::make_shared<UpdateWindow>();
    auto environment = server.environment(folder.path() / "Updates");
    environment.controller.defaults = std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    environment.controller.userDriver = windows;
    std::vector<std::string> installed;
    std::string installedBytes;
    environment.controller.install = [&](const fs::path& package, const app::UpdateItem& item) {
        installed.push_back(item.displayVersion);
        installedBytes = platform::readFile(package);
    };
    app::Updater updater(true, [] { return false; }, std::move(environment));

    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return windows->button("Install Update") != nullptr; }));
    EXPECT_EQ(windows->title(), "A new version of Quorvane is available!");
    windows->button("Install Update")->click();
    ASSERT_TRUE(processEventsUntil([&] { return windows->button("Install and Relaunch") != nullptr; }));
    EXPECT_EQ(windows->title(), "Ready to Install");
    EXPECT_TRUE(installed.empty());

    windows->button("Install and Relaunch")->click();
    EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
    EXPECT_EQ(installedBytes, server.package());
    EXPECT_FALSE(windows->window()->isVisible());
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(server.packageRequests, 1);
}

}  // namespace
}  // namespace quorvane::ui
