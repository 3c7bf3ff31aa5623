#include <gtest/gtest.h>

#include <filesystem>

#include <QCoreApplication>
#include <QProcess>

#include "app/app/updater.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/environment/scoped_environment.hpp"
#include "test_support/paths/beside_program.hpp"
#include "test_support/qt/event_loop.hpp"
#include "app/test_support/updates/busy_owner.hpp"

namespace quorvane::app {
namespace {

using test_support::AppLogLines;
using test_support::joined;

// Runs the events posted on this thread, and a few rounds of those they post.
void drainEvents() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

UpdateItem item(std::string displayVersion) {
    UpdateItem value;
    value.version = "300";
    value.displayVersion = std::move(displayVersion);
    return value;
}

class UpdaterTest : public testing::Test {
protected:
    void SetUp() override { test_support::qt::ensureApplication(); }

    Updater::Environment environment(std::optional<std::string> key) {
        Updater::Environment value;
        value.publicKey = std::move(key);
        value.controller.defaults = std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
        value.controller.downloadFolder = folder.path() / "updates";
        return value;
    }

    platform::TemporaryFolder folder;
    AppLogLines log{"updates"};
    ::testing_support::BusyOwner owner;
    std::function<bool()> isBusy = owner.busyTest();
};

TEST_F(UpdaterTest, WithoutAKeyUpdatesAreOffWithOneLineAndNothingSticks) {
    Updater updater(true, isBusy, environment(std::nullopt));
    Updater emptyKey(true, isBusy, environment(""));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"notice: updates: off, no QVNUpdatePublicKey in this build",
                                                     "notice: updates: off, no QVNUpdatePublicKey in this build"}));
    EXPECT_EQ(updater.controller(), nullptr);
    updater.setAutomaticallyChecks(true);
    updater.setAutomaticallyDownloads(true);
    updater.checkForUpdates();
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_FALSE(updater.automaticallyDownloads());
    EXPECT_FALSE(updater.canCheckForUpdates());
}

TEST_F(UpdaterTest, ABuildWithoutAKeySettingHasUpdatesOff) {
    if (Updater::hasPublicKey(Updater::builtInPublicKey())) GTEST_SKIP() << "this build carries an update key";
    const auto defaults = std::make_shared<platform::Preferences>(folder.path() / "standard.json");
    Updater updater(true, isBusy, Updater::Environment::standard(defaults));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: updates: off, no QVNUpdatePublicKey in this build"});
    EXPECT_FALSE(updater.canCheckForUpdates());
}

TEST_F(UpdaterTest, NotStartedUnderATestHostSaysNothing) {
    Updater updater(false, isBusy, environment("a2V5"));
    EXPECT_TRUE(log.lines().empty());
    updater.setAutomaticallyChecks(true);
    EXPECT_FALSE(updater.automaticallyChecks());
    EXPECT_EQ(updater.controller(), nullptr);
}

TEST_F(UpdaterTest, OnItFollowsTheMachineryFromTheStartAndLogsTheFeed) {
    auto on = environment("a2V5");
    on.controller.feedURL = "https://example.org/feed.xml";
    Updater updater(true, isBusy, std::move(on));
    EXPECT_TRUE(updater.canCheckForUpdates());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: updates: feed https://example.org/feed.xml"});
    updater.setAutomaticallyDownloads(true);
    EXPECT_TRUE(updater.automaticallyDownloads());

    Updater noFeed(true, isBusy, environment("a2V5"));
    EXPECT_EQ(log.lines().back(), "notice: updates: feed none");
}

// xdg-open starts and then fails on the package (no installer takes it) and there is no download
// page: the update is logged as not installed, with xdg-open's reason kept private, and the program stays.
TEST_F(UpdaterTest, APackageXdgOpenFailsToOpenIsLoggedNotInstalled) {
    const std::filesystem::path bin = folder.path() / "bin";
    platform::createPrivateDirectories(bin);
    platform::writeFileAtomically(bin / "xdg-open",
                                  "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", 0700);
    test_support::ScopedEnvironment path("PATH", bin.string() + ":/usr/bin:/bin");
    // Should the program start itself again anyway, that copy runs no test.
    test_support::ScopedEnvironment none("GTEST_FILTER", "NoTest.None");
    const auto package = folder.path() / "quorvane-1.4.deb";
    platform::writeFileAtomically(package, "package");
    const AppLogLines lines("updates");

    Updater::Environment::standard(std::make_shared<platform::Preferences>(folder.path() / "preferences.json"))
        .controller.install(package, item("1.4"));
    ASSERT_TRUE(test_support::qt::processEventsUntil([&] { return !lines.lines().empty(); }));
    // The reason names the package's path in the user's folders.
    EXPECT_EQ(lines.lines().back(), "error: updates: 1.4 not installed: <private>");
}

TEST_F(UpdaterTest, AnIdleRelaunchIsNotPostponedAndLogsNothing) {
    Updater updater(true, isBusy, environment("a2V5"));
    const AppLogLines lines("updates");
    int relaunches = 0;
    EXPECT_FALSE(updater.shouldPostponeRelaunch(item("1.4"), [&] { ++relaunches; }));
    drainEvents();
    EXPECT_EQ(relaunches, 0);  // the machinery relaunches itself
    EXPECT_FALSE(updater.installsWhenIdle());
    EXPECT_TRUE(lines.lines().empty());
}

TEST_F(UpdaterTest, ABusyRelaunchWaitsForObservedWorkToEndWithoutATimer) {
    Updater updater(true, isBusy, environment("a2V5"));
    owner.watch(updater);
    const AppLogLines lines("updates");
    owner.setRecording(true);
    int relaunches = 0;
    EXPECT_TRUE(updater.shouldPostponeRelaunch(item("1.4"), [&] { ++relaunches; }));
    EXPECT_TRUE(updater.installsWhenIdle());
    drainEvents();
    EXPECT_EQ(relaunches, 0);

    // The recording ends while a transcription starts in the same turn.
    owner.setRecording(false);
    owner.setJobs(1);
    drainEvents();
    EXPECT_EQ(relaunches, 0);

    owner.setJobs(0);
    drainEvents();
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(lines.lines(), (std::vector<std::string>{"notice: updates: 1.4 waits for the recording / queue to finish",
                                                       "notice: updates: work finished, relaunching to install"}));
    EXPECT_TRUE(updater.installsWhenIdle());  // stays for the run
    owner.setJobs(1);
    owner.setJobs(0);
    drainEvents();
    EXPECT_EQ(relaunches, 1);
}

TEST_F(UpdaterTest, OnlyTheLatestPostponedRelaunchEverRuns) {
    Updater updater(true, isBusy, environment("a2V5"));
    owner.watch(updater);
    owner.setRecording(true);
    int first = 0;
    int second = 0;
    updater.shouldPostponeRelaunch(item("1.4"), [&] { ++first; });
    drainEvents();
    updater.shouldPostponeRelaunch(item("1.5"), [&] { ++second; });
    drainEvents();
    owner.setRecording(false);
    drainEvents();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(UpdaterTest, AGoneUpdaterStillRelaunchesAtTheNextChange) {
    auto updater = std::make_unique<Updater>(true, isBusy, environment("a2V5"));
    owner.watch(*updater);
    owner.setRecording(true);
    int relaunches = 0;
    updater->shouldPostponeRelaunch(item("1.4"), [&] { ++relaunches; });
    drainEvents();
    updater.reset();
    owner.setRecording(false);
    drainEvents();
    EXPECT_EQ(relaunches, 1);
}

TEST_F(UpdaterTest, AScheduledUpdateIsShownOnlyInFrontAndIdleOtherwiseItBecomesAReminder) {
    Updater updater(true, isBusy, environment("a2V5"));
    EXPECT_TRUE(updater.supportsGentleScheduledUpdateReminders());
    EXPECT_TRUE(updater.shouldHandleShowingScheduledUpdate(item("1.4"), true));
    EXPECT_FALSE(updater.shouldHandleShowingScheduledUpdate(item("1.4"), false));
    owner.setRecording(true);
    EXPECT_FALSE(updater.shouldHandleShowingScheduledUpdate(item("1.4"), true));

    const AppLogLines lines("updates");
    updater.willHandleShowingUpdate(true, item("1.4"));
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    updater.willHandleShowingUpdate(false, item("1.4"));
    EXPECT_EQ(updater.availableVersion(), "1.4");
    EXPECT_EQ(lines.lines(), std::vector<std::string>{"notice: updates: 1.4 available (reminder)"});
    updater.didReceiveAttention(item("1.4"));
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
    updater.willHandleShowingUpdate(false, item("1.5"));
    updater.willFinishUpdateSession();
    EXPECT_EQ(updater.availableVersion(), std::nullopt);
}

TEST_F(UpdaterTest, EachValueSignalsOnlyARealChange) {
    Updater updater(true, isBusy, environment("a2V5"));
    int versions = 0;
    int flags = 0;
    QObject::connect(&updater, &Updater::availableVersionChanged, [&] { ++versions; });
    QObject::connect(&updater, &Updater::automaticallyDownloadsChanged, [&] { ++flags; });
    updater.willHandleShowingUpdate(false, item("1.4"));
    updater.willHandleShowingUpdate(false, item("1.4"));
    updater.didReceiveAttention(item("1.4"));
    updater.willFinishUpdateSession();
    EXPECT_EQ(versions, 2);
    updater.setAutomaticallyDownloads(!updater.automaticallyDownloads());
    updater.setAutomaticallyDownloads(updater.automaticallyDownloads());
    EXPECT_EQ(flags, 1);
}

// Stands for the windows the program registers; shows nothing.
class SilentUser : public UpdateUserDriver {
public:
    void showCheckingForUpdates(std::function<void()>) override {}
    void showUpdateFound(const UpdateItem&, const std::string&, bool, std::function<void(UpdateFoundChoice)>) override {}
    void showUpToDate(const std::string&, std::function<void()>) override {}
    void showDownloadStarted(const UpdateItem&, std::function<void()>) override {}
    void showDownloadProgress(std::uint64_t, std::uint64_t) override {}
    void showReadyToInstall(const UpdateItem&, std::function<void(ReadyToInstallChoice)>) override {}
    void showError(const UpdateError&, std::function<void()>) override {}
    void dismiss() override {}
};

TEST_F(UpdaterTest, TheStandardEnvironmentHasTheWindowsOnlyWhenTheProgramRegisteredThem) {
    const auto defaults = std::make_shared<platform::Preferences>(folder.path() / "standard.json");
    EXPECT_EQ(Updater::Environment::standard(defaults).controller.userDriver, nullptr);
    const auto windows = std::make_shared<SilentUser>();
    Updater::Environment::setUserDriverFactory([windows] { return windows; });
    const auto environment = Updater::Environment::standard(defaults);
    Updater::Environment::setUserDriverFactory(nullptr);
    EXPECT_EQ(environment.controller.userDriver, windows);
    EXPECT_EQ(environment.controller.currentVersion, Updater::currentVersion());
}

// Built from a git checkout, the program names the commit it was built from (also one made
// since the build was configured), never a question mark.
TEST(UpdaterVersion, ABuildOfThisCheckoutNamesTheCommitItWasBuiltFrom) {
    const auto bundle = diagnostics::BundleInfo::main();
    ASSERT_TRUE(bundle.shortVersion);
    EXPECT_EQ(Updater::currentVersion().find('?'), std::string::npos) << Updater::currentVersion();
    const std::filesystem::path source = test_support::besideProgram(QUORVANE_SOURCE_FOLDER);
    if (!std::filesystem::exists(source / ".git")) GTEST_SKIP() << "not built from a git checkout";
    ASSERT_TRUE(bundle.commit);
    EXPECT_EQ(bundle.commit->size(), 12u);
    EXPECT_NE(Updater::currentVersion().find("commit " + *bundle.commit + ")"), std::string::npos) << Updater::currentVersion();
    QProcess git;
    git.setWorkingDirectory(QString::fromStdString(source.string()));
    git.start("git", {"rev-parse", "--short=12", "HEAD"});
    ASSERT_TRUE(git.waitForFinished());
    ASSERT_EQ(git.exitCode(), 0) << source;
    EXPECT_EQ(*bundle.commit, git.readAllStandardOutput().trimmed().toStdString())
        << "the build names another commit than the checkout's (or it was not built since the last commit)";
}

TEST(UpdaterVersion, ShowsTheFactsTheBuildHasAndLeavesOutTheOthers) {
    const std::pair<diagnostics::BundleInfo, const char*> cases[] = {
        {{"1.4", "212", std::nullopt}, "1.4 (212)"},
        {{"1.4", "212", "3f2a9c1d0b7e"}, "1.4 (212, commit 3f2a9c1d0b7e)"},
        {{"0.1.0", std::nullopt, "3f2a9c1d0b7e"}, "0.1.0 (commit 3f2a9c1d0b7e)"},
        {{"1.4", std::nullopt, std::nullopt}, "1.4"},
        {{std::nullopt, std::nullopt, "3f2a9c1d0b7e"}, "(commit 3f2a9c1d0b7e)"},
        {{std::nullopt, std::nullopt, std::nullopt}, ""}};
    for (const auto& [bundle, text] : cases) EXPECT_EQ(Updater::currentVersion(bundle), text);
    EXPECT_FALSE(Updater::hasPublicKey(std::nullopt));
    EXPECT_FALSE(Updater::hasPublicKey(""));
    EXPECT_TRUE(Updater::hasPublicKey("k"));
}

}  // namespace
}  // namespace quorvane::app
