#include <gtest/gtest.h>

#include <fstream>

#include "app/app/app_delegate.hpp"
#include "app/app/dock_presence.hpp"
#include "app/app/setup_view.hpp"
#include "app/app/tests/app_state_test_support.hpp"
#include "app/diagnostics/crash_check.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using Policy = DockPresence::Policy;
using state_testing::ScopedEnvironment;
using state_testing::StateHarness;
using test_support::AppLogLines;
using test_support::qt::processEventsUntil;

// The taskbar presence reads the harness's preferences while the test runs.
class AppDelegateTest : public ::testing::Test {
protected:
    AppDelegateTest() {
        DockPresence::setPreferences(harness.preferences);
        while (DockPresence::openWindows() > 0) DockPresence::windowClosed();
    }
    ~AppDelegateTest() override { DockPresence::setPreferences(nullptr); }

    void completeSetUp(const char* terms = "1 November 2026") {
        harness.preferences->set(SetupView::setupCompletedKey, true);
        harness.preferences->set(SetupView::consentKey, true);
        harness.preferences->set(SetupView::termsVersionKey, terms);
    }

    StateHarness harness;
    ScopedEnvironment noTestHost{"XCTestConfigurationFilePath", std::nullopt};
};

TEST_F(AppDelegateTest, TheTaskbarEntryFollowsThePreferenceAndTheOpenWindows) {
    std::vector<Policy> applied;
    DockPresence::setPolicySink([&](Policy policy) { applied.push_back(policy); });
    harness.preferences->set(DockPresence::showInDockKey, "false");  // not a Boolean: shown
    DockPresence::apply();
    EXPECT_EQ(DockPresence::policy(), Policy::regular);

    harness.preferences->set(DockPresence::showInDockKey, false);
    DockPresence::apply();
    EXPECT_EQ(DockPresence::policy(), Policy::accessory);
    DockPresence::windowOpened();  // main
    EXPECT_EQ(DockPresence::policy(), Policy::regular);
    DockPresence::windowOpened();  // settings
    DockPresence::windowClosed();  // main
    EXPECT_EQ(DockPresence::policy(), Policy::regular);
    DockPresence::windowClosed();  // settings
    EXPECT_EQ(DockPresence::policy(), Policy::accessory);
    DockPresence::windowClosed();  // a stray close
    EXPECT_EQ(DockPresence::openWindows(), 0);
    DockPresence::windowOpened();
    EXPECT_EQ(DockPresence::policy(), Policy::regular);
    DockPresence::windowClosed();
    EXPECT_EQ(applied, (std::vector<Policy>{Policy::regular, Policy::accessory, Policy::regular, Policy::regular,
                                            Policy::regular, Policy::accessory, Policy::accessory, Policy::regular,
                                            Policy::accessory}));
    DockPresence::setPolicySink(nullptr);
}

TEST_F(AppDelegateTest, ALaunchWithSetUpCompleteAsksForTheMainWindowUnlessStartedAtLogin) {
    struct Case {
        const char* name;
        const char* terms;
        QStringList arguments;
        std::optional<std::string> request;
    };
    const Case cases[] = {
        {"set up", "1 November 2026", {"quorvane"}, "main"},
        {"older terms", "1 november 2026", {"quorvane"}, std::nullopt},
        {"at login", "1 November 2026", {"quorvane", "--login-item"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        completeSetUp(c.terms);
        AppDelegate delegate(c.arguments, harness.environment());
        EXPECT_EQ(delegate.state().windowRequest(), std::nullopt);
        delegate.applicationDidFinishLaunching();
        EXPECT_EQ(delegate.state().windowRequest(), c.request);
        EXPECT_FALSE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());
    }
}

TEST_F(AppDelegateTest, UnderATestHostLaunchAndTerminationDoNothingButReopenWorks) {
    ScopedEnvironment testHost("XCTestConfigurationFilePath", "");
    completeSetUp();
    const AppLogLines log("app");
    AppDelegate delegate({"quorvane"}, harness.environment());
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(delegate.state().windowRequest(), std::nullopt);
    delegate.applicationWillTerminate();
    EXPECT_FALSE(log.contains("notice: quit"));
    EXPECT_FALSE(harness.preferences->contains(diagnostics::CrashCheck::runningKey));

    EXPECT_TRUE(delegate.applicationShouldHandleReopen(true));
    EXPECT_EQ(delegate.state().windowRequest(), std::nullopt);
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(delegate.state().windowRequest(), "main");
    EXPECT_TRUE(delegate.applicationShouldHandleReopen(false));
    EXPECT_EQ(delegate.state().windowRequest(), "main");
}

TEST_F(AppDelegateTest, ACrashOfferOpensTheFeedbackWindowExceptWhileRecording) {
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording);
        // The previous run ended without its clean exit and left a report.
        harness.preferences->set(diagnostics::CrashCheck::runningKey, true);
        harness.preferences->set(diagnostics::CrashCheck::launchedAtKey, harness.clock->now() - std::chrono::hours(1));
        const fs::path reports = diagnostics::CrashCheck::defaultReportsDirectory();
        fs::create_directories(reports);
        std::ofstream(reports / "Quorvane-2026-01-01-000000.ips") << "report";

        AppDelegate delegate({"quorvane", "--login-item"}, harness.environment());
        if (recording) {
            delegate.state().toggle();
            ASSERT_TRUE(processEventsUntil(
                [&] { return delegate.state().phase().kind() == AppState::Phase::Kind::recording; }));
        }
        delegate.applicationDidFinishLaunching();
        harness.clock->advance(std::chrono::seconds(3));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        EXPECT_FALSE(delegate.state().problems().crashReports().empty());
        EXPECT_EQ(delegate.state().windowRequest(),
                  recording ? std::nullopt : std::optional<std::string>("feedback"));
        fs::remove_all(reports);
    }
}

TEST_F(AppDelegateTest, TerminationGivesBackOurMicrophonesThenMarksTheCleanExitOnce) {
    harness.muteBackend->devices.push_back({"qv_mic", "Microphone", mute::InputDevice::Control::mute, false, std::nullopt});
    AppDelegate delegate({"quorvane"}, harness.environment());
    delegate.applicationDidFinishLaunching();
    EXPECT_EQ(harness.preferences->boolean(diagnostics::CrashCheck::runningKey), true);
    delegate.state().toggleMute();
    ASSERT_TRUE(harness.muteBackend->device("qv_mic").muted);

    const AppLogLines log("app");
    delegate.applicationWillTerminate();
    delegate.applicationWillTerminate();
    EXPECT_FALSE(harness.muteBackend->device("qv_mic").muted);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: quit"});
    EXPECT_EQ(harness.preferences->boolean(diagnostics::CrashCheck::runningKey), false);
}

}  // namespace
}  // namespace quorvane::app
