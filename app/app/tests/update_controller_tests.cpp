#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QMetaObject>

#include "app/test_support/app_log/app_log_lines.hpp"
#include "app/test_support/updates/update_feed_server.hpp"
#include "app/app/updater.hpp"
#include "app/diagnostics/virtual_clock.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/qt/event_loop.hpp"
#include "app/test_support/updates/busy_owner.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using test_support::qt::processEventsUntil;
using test_support::AppLogLines;
using test_support::joined;
using testing_support::UpdateFeedServer;

const std::string refused = "notice: updates: check ended: The update is improperly signed and could not be validated.";
const std::string checking = "checking";
const std::string foundByUser = "found 1.5, you have 1.4 (212), asked by the user";
const std::string foundByScheduledCheck = "found 1.5, you have 1.4 (212), found by a scheduled check";
const std::string downloading = "downloading 1.5";
const std::string ready = "ready 1.5";
const std::string dismissed = "dismissed";

void later(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Stands for the user in front of the update windows: writes down what is
// shown and clicks the configured answers in a later turn of the event loop,
// or leaves the replies for the test to click.
class ScriptedUser : public UpdateUserDriver {
public:
    std::optional<UpdateFoundChoice> whenFound = UpdateFoundChoice::install;
    std::optional<ReadyToInstallChoice> whenReady = ReadyToInstallChoice::installAndRelaunch;
    bool cancelsOnFirstBytes = false;

    std::vector<std::string> shown;
    std::uint64_t received = 0;
    std::uint64_t expectedLength = 0;
    std::function<void()> cancel;
    std::function<void(UpdateFoundChoice)> answerFound;
    std::function<void(ReadyToInstallChoice)> answerReady;

    void showCheckingForUpdates(std::function<void()> reply) override {
        shown.push_back(checking);
        cancel = std::move(reply);
    }
    void showUpdateFound(const UpdateItem& item, const std::string& currentVersion, bool userInitiated,
                         std::function<void(UpdateFoundChoice)> reply) override {
        shown.push_back("found " + item.displayVersion + ", you have " + currentVersion +
                        (userInitiated ? ", asked by the user" : ", found by a scheduled check"));
        answerFound = std::move(reply);
        if (whenFound) later([this, choice = *whenFound] { answerFound(choice); });
    }
    void showUpToDate(const std::string& currentVersion, std::function<void()> acknowledged) override {
        shown.push_back("up to date, " + currentVersion);
        later(std::move(acknowledged));
    }
    void showDownloadStarted(const UpdateItem& item, std::function<void()> reply) override {
        shown.push_back("downloading " + item.displayVersion);
        cancel = std::move(reply);
    }
    void showDownloadProgress(std::uint64_t bytes, std::uint64_t length) override {
        received = bytes;
        expectedLength = length;
        if (cancelsOnFirstBytes && bytes > 0) later(cancel);
    }
    void showReadyToInstall(const UpdateItem& item, std::function<void(ReadyToInstallChoice)> reply) override {
        shown.push_back("ready " + item.displayVersion);
        answerReady = std::move(reply);
        if (whenReady) later([this, choice = *whenReady] { answerReady(choice); });
    }
    void showError(const UpdateError& error, std::function<void()> acknowledged) override {
        shown.push_back(std::string("error: ") + error.what());
        later(std::move(acknowledged));
    }
    void dismiss() override { shown.push_back(dismissed); }
};

using Steps = std::vector<std::string>;

class UpdateControllerTest : public testing::Test {
public:
    void SetUp() override {
        test_support::qt::ensureApplication();
        server = std::make_unique<UpdateFeedServer>(folder.path());
    }

    fs::path downloads() const { return folder.path() / "cache" / "Updates"; }
    fs::path keptPackage() const { return downloads() / "update-300.package"; }

    Updater::Environment environment() {
        auto value = server->environment(downloads());
        auto& controller = value.controller;
        controller.defaults = std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
        controller.clock = &clock;
        controller.immediateFocus = [this] { return inFront; };
        controller.userDriver = user;
        controller.install = [this](const fs::path& file, const UpdateItem& item) {
            installed.push_back(item.displayVersion);
            installedBytes = platform::readFile(file);
            installedMode = fs::status(file).permissions();
        };
        return value;
    }

    // The session is over: the windows are gone and a new check may start.
    bool sessionEnded(const Updater& updater) const {
        return updater.canCheckForUpdates() && !user->shown.empty() && user->shown.back() == dismissed;
    }

    platform::TemporaryFolder folder;
    std::unique_ptr<UpdateFeedServer> server;
    diagnostics::VirtualClock clock{platform::Date{}};
    bool inFront = false;
    std::shared_ptr<ScriptedUser> user = std::make_shared<ScriptedUser>();

    std::vector<std::string> installed;
    std::string installedBytes;
    fs::perms installedMode{};
    ::testing_support::BusyOwner owner;
    std::function<bool()> isBusy = owner.busyTest();
    AppLogLines log{"updates"};
};

TEST_F(UpdateControllerTest, AVerifiedPackageIsInstalledOnlyAfterTheUserConfirms) {
    user->whenFound.reset();
    user->whenReady.reset();
    Updater updater(true, isBusy, environment());
    updater.checkForUpdates();
    EXPECT_FALSE(updater.canCheckForUpdates());
    ASSERT_TRUE(processEventsUntil([&] { return user->answerFound != nullptr; })) << joined(log.lines());
    // A second click on "Install Update" starts nothing more.
    user->answerFound(UpdateFoundChoice::install);
    user->answerFound(UpdateFoundChoice::install);
    ASSERT_TRUE(processEventsUntil([&] { return user->answerReady != nullptr; })) << joined(log.lines());
    EXPECT_EQ(user->shown, (Steps{checking, foundByUser, downloading, ready}));
    EXPECT_EQ(server->packageRequests, 1);
    EXPECT_EQ(user->received, server->package().size());
    EXPECT_EQ(user->expectedLength, server->package().size());
    EXPECT_TRUE(installed.empty());
    EXPECT_FALSE(updater.canCheckForUpdates());

    user->answerReady(ReadyToInstallChoice::installAndRelaunch);
    user->answerReady(ReadyToInstallChoice::installAndRelaunch);
    EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
    EXPECT_EQ(installedBytes, server->package());
    EXPECT_EQ(installedMode & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(sessionEnded(updater));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: updates: feed " + server->feedURL()});
}

TEST_F(UpdateControllerTest, APackageWhoseSignatureDoesNotVerifyIsRefusedShownAndLogged) {
    struct Case {
        const char* name;
        void (*tamper)(UpdateFeedServer& server);
    };
    const Case cases[] = {
        {"signed other bytes", [](UpdateFeedServer& s) { s.signWith("something else"); }},
        {"package changed after signing", [](UpdateFeedServer& s) { s.setPackage("a package of version 1.6", false); }},
        {"no signature", [](UpdateFeedServer& s) { s.setSignature(""); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        testCase.tamper(*server);
        user = std::make_shared<ScriptedUser>();
        const AppLogLines lines("updates");
        Updater updater(true, isBusy, environment());
        updater.checkForUpdates();
        ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); })) << joined(lines.lines());
        EXPECT_EQ(user->shown, (Steps{checking, foundByUser, downloading,
                                      "error: The update is improperly signed and could not be validated.",
                                      dismissed}));
        EXPECT_TRUE(lines.contains(refused)) << joined(lines.lines());
        EXPECT_TRUE(installed.empty());
        EXPECT_TRUE(fs::is_empty(downloads()));
        server->setPackage("a package of version 1.5");
    }
}

TEST_F(UpdateControllerTest, NoMoreThanTheFeedAnnouncesIsDownloaded) {
    // The server sends the whole signed package; the feed says it is shorter.
    server->announceLength(server->package().size() - 4);
    Updater updater(true, isBusy, environment());
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); })) << joined(log.lines());
    ASSERT_EQ(user->shown.size(), 5u) << joined(user->shown);
    EXPECT_EQ(user->shown[3].rfind("error: couldn't download " + server->base() + "/q-1.5.deb: ", 0), 0u)
        << user->shown[3];
    EXPECT_NE(user->shown[3].find("more than the " + std::to_string(server->package().size() - 4) + " allowed"),
              std::string::npos)
        << user->shown[3];
    EXPECT_TRUE(installed.empty());
    EXPECT_TRUE(fs::is_empty(downloads()));
}

TEST_F(UpdateControllerTest, AnUntrustedServerEndsTheCheckWithTheErrorShown) {
    auto untrusting = environment();
    untrusting.controller.transfer.certificateAuthorities = server->keyFile().string();  // not its certificate
    Updater updater(true, isBusy, std::move(untrusting));
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); })) << joined(log.lines());
    const std::string prefix = "couldn't download " + server->feedURL() + ": ";
    ASSERT_EQ(user->shown.size(), 3u);
    EXPECT_EQ(user->shown[1].rfind("error: " + prefix, 0), 0u) << user->shown[1];
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1].rfind("notice: updates: check ended: " + prefix, 0), 0u) << log.lines()[1];
    EXPECT_TRUE(installed.empty());
}

TEST_F(UpdateControllerTest, AUserCheckWithNothingNewerSaysUpToDate) {
    auto current = environment();
    current.controller.currentBuild = "300";
    Updater updater(true, isBusy, std::move(current));
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); }));
    EXPECT_EQ(user->shown, (Steps{checking, "up to date, 1.4 (212)", dismissed}));
    EXPECT_EQ(server->packageRequests, 0);
}

TEST_F(UpdateControllerTest, CancellingTheDownloadLeavesNoFileAndInstallsNothing) {
    server->setPackage(std::string(1 << 20, 'q'));
    server->holdPackageAfter(64 << 10);
    user->cancelsOnFirstBytes = true;
    Updater updater(true, isBusy, environment());
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); })) << joined(log.lines());
    EXPECT_EQ(user->shown, (Steps{checking, foundByUser, downloading, dismissed}));
    EXPECT_GT(user->received, 0u);
    EXPECT_EQ(user->expectedLength, 1u << 20);
    EXPECT_TRUE(installed.empty());
    EXPECT_TRUE(fs::is_empty(downloads()));
    // A cancel is the user's choice, not a failure.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: updates: feed " + server->feedURL()});
}

TEST_F(UpdateControllerTest, CancellingTheCheckClosesTheWindowAtOnceAndEndsQuietly) {
    server->holdFeed();
    Updater updater(true, isBusy, environment());
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return server->feedRequests == 1; }));
    user->cancel();
    EXPECT_EQ(user->shown, (Steps{checking, dismissed}));
    EXPECT_FALSE(updater.canCheckForUpdates());  // until the transfer has stopped
    ASSERT_TRUE(processEventsUntil([&] { return updater.canCheckForUpdates(); }));
    EXPECT_EQ(user->shown, (Steps{checking, dismissed}));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: updates: feed " + server->feedURL()});
}

TEST_F(UpdateControllerTest, TheInstallingRelaunchWaitsForTheRecordingToEnd) {
    Updater updater(true, isBusy, environment());
    owner.watch(updater);
    owner.setRecording(true);
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return updater.installsWhenIdle() && updater.canCheckForUpdates(); }));
    EXPECT_TRUE(installed.empty());
    owner.setRecording(false);
    ASSERT_TRUE(processEventsUntil([&] { return !installed.empty(); }));
    EXPECT_TRUE(log.contains("notice: updates: 1.5 waits for the recording / queue to finish"));
    EXPECT_EQ(log.lines().back(), "notice: updates: work finished, relaunching to install");
}

TEST_F(UpdateControllerTest, AScheduledFindOutOfFocusBecomesAReminderUntilTheUserAsks) {
    Updater updater(true, isBusy, environment());
    EXPECT_TRUE(updater.automaticallyChecks());
    clock.advance(std::chrono::hours(24));
    ASSERT_TRUE(processEventsUntil([&] { return updater.availableVersion().has_value(); })) << joined(log.lines());
    EXPECT_EQ(updater.availableVersion(), "1.5");
    EXPECT_TRUE(log.contains("notice: updates: 1.5 available (reminder)"));
    EXPECT_TRUE(user->shown.empty());
    EXPECT_EQ(server->packageRequests, 0);

    updater.checkForUpdates();
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    ASSERT_TRUE(processEventsUntil([&] { return !installed.empty(); }));
    EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
    EXPECT_EQ(user->shown, (Steps{foundByUser, downloading, ready, dismissed}));
    EXPECT_EQ(server->feedRequests, 1);
}

TEST_F(UpdateControllerTest, AScheduledFindShownInFrontAsksFirstWithoutAutomaticDownloads) {
    inFront = true;
    user->whenFound = UpdateFoundChoice::remindLater;
    Updater updater(true, isBusy, environment());
    clock.advance(std::chrono::hours(24));
    ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); })) << joined(log.lines());
    EXPECT_EQ(user->shown, (Steps{foundByScheduledCheck, dismissed}));
    EXPECT_EQ(server->packageRequests, 0);
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    EXPECT_TRUE(installed.empty());
}

TEST_F(UpdateControllerTest, AScheduledFindShownInFrontWithAutomaticDownloadsAsksOnlyBeforeInstalling) {
    inFront = true;
    Updater updater(true, isBusy, environment());
    updater.setAutomaticallyDownloads(true);
    clock.advance(std::chrono::hours(24));
    ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); })) << joined(log.lines());
    EXPECT_EQ(user->shown, (Steps{ready, dismissed}));
    EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
}

TEST_F(UpdateControllerTest, AScheduledSessionThatFailsOnlyLogs) {
    inFront = true;
    server->signWith("something else");
    Updater updater(true, isBusy, environment());
    updater.setAutomaticallyDownloads(true);
    clock.advance(std::chrono::hours(24));
    ASSERT_TRUE(processEventsUntil([&] { return log.contains(refused) && updater.canCheckForUpdates(); }))
        << joined(log.lines());
    EXPECT_TRUE(user->shown.empty());
    EXPECT_TRUE(installed.empty());
}

TEST_F(UpdateControllerTest, ASkippedVersionIsPassedOverByScheduledChecksButNotByTheUser) {
    user->whenFound = UpdateFoundChoice::skipThisVersion;
    Updater updater(true, isBusy, environment());
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); }));
    EXPECT_EQ(user->shown, (Steps{checking, foundByUser, dismissed}));
    EXPECT_EQ(platform::Preferences(folder.path() / "preferences.json").string(UpdateController::skippedVersionKey),
              "300");

    // Neither a window in front nor a reminder elsewhere.
    for (const bool front : {true, false}) {
        SCOPED_TRACE(front ? "in front" : "elsewhere");
        inFront = front;
        const int feeds = server->feedRequests;
        clock.advance(std::chrono::hours(24));
        ASSERT_TRUE(processEventsUntil([&] { return updater.canCheckForUpdates(); }));
        EXPECT_EQ(server->feedRequests, feeds + 1);
        EXPECT_EQ(user->shown.size(), 3u);
        EXPECT_EQ(updater.availableVersion(), std::nullopt);
    }

    user->whenFound = UpdateFoundChoice::remindLater;
    updater.checkForUpdates();
    ASSERT_TRUE(processEventsUntil([&] { return user->shown.size() == 6 && sessionEnded(updater); }));
    EXPECT_EQ(user->shown[4], foundByUser);
    EXPECT_EQ(server->packageRequests, 0);
}

TEST_F(UpdateControllerTest, LaterKeepsTheVerifiedPackageForTheNextInstall) {
    struct Case {
        const char* name;
        bool changedOnDisk;
        int downloads;
        Steps secondSession;
    };
    const Case cases[] = {
        {"kept as it was", false, 1, {checking, foundByUser, ready, dismissed}},
        {"changed on disk", true, 2, {checking, foundByUser, downloading, ready, dismissed}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        fs::remove_all(downloads());
        server->packageRequests = 0;
        installed.clear();
        user = std::make_shared<ScriptedUser>();
        user->whenReady = ReadyToInstallChoice::later;
        Updater updater(true, isBusy, environment());
        updater.checkForUpdates();
        ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); }));
        EXPECT_EQ(user->shown, (Steps{checking, foundByUser, downloading, ready, dismissed}));
        EXPECT_TRUE(installed.empty());
        ASSERT_EQ(platform::readFile(keptPackage()), server->package());
        if (testCase.changedOnDisk) platform::writeFileAtomically(keptPackage(), "a package of version 6.6.6");

        user->shown.clear();
        user->whenReady = ReadyToInstallChoice::installAndRelaunch;
        updater.checkForUpdates();
        ASSERT_TRUE(processEventsUntil([&] { return sessionEnded(updater); }));
        EXPECT_EQ(user->shown, testCase.secondSession);
        EXPECT_EQ(installed, std::vector<std::string>{"1.5"});
        EXPECT_EQ(installedBytes, server->package());
        EXPECT_EQ(server->packageRequests, testCase.downloads);
    }
}

TEST_F(UpdateControllerTest, WithoutWindowsAUserCheckKeepsTheVerifiedPackageAndInstallsNothing) {
    auto headless = environment();
    headless.controller.userDriver = nullptr;
    Updater updater(true, isBusy, std::move(headless));
    updater.checkForUpdates();
    const std::string kept = "notice: updates: 1.5 is downloaded and verified; installing it needs the update window";
    ASSERT_TRUE(processEventsUntil([&] { return log.contains(kept) && updater.canCheckForUpdates(); }))
        << joined(log.lines());
    EXPECT_TRUE(installed.empty());
    EXPECT_EQ(platform::readFile(keptPackage()), server->package());
}

TEST_F(UpdateControllerTest, WithAutomaticChecksOffNothingIsScheduled) {
    Updater updater(true, isBusy, environment());
    updater.setAutomaticallyChecks(false);
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_FALSE(clock.hasScheduledWork());
    updater.setAutomaticallyChecks(true);
    EXPECT_TRUE(clock.hasScheduledWork());
}

}  // namespace
}  // namespace quorvane::app
