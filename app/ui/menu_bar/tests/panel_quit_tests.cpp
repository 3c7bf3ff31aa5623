#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/app/tests/app_state_test_support.hpp"
#include "app/ui/menu_bar/menu_bar_view.hpp"
#include "app/ui/shell/quorvane_app.hpp"
#include "platform/base/file_io.hpp"
#include "test_support/widgets/widget_input.hpp"

namespace quorvane::ui {
namespace {

using app::AppState;
using app::state_testing::ScopedEnvironment;
using app::state_testing::StateHarness;
using test_support::qt::processEventsUntil;

// "Quit Quorvane" during a recording ends the run through the program's one
// termination path: our microphones are given back, the recording is left as
// it is for the next launch's recovery.
TEST(PanelQuit, QuitDuringARecordingUnmutesAndLeavesTheRecordingToRecovery) {
    StateHarness harness;
    ScopedEnvironment noTestHost("XCTestConfigurationFilePath", std::nullopt);
    harness.muteBackend->devices.push_back({"qv_mic", "Microphone", mute::InputDevice::Control::mute, false, std::nullopt});
    {
        QuorvaneApp quorvane({{"quorvane", "--login-item"}, harness.environment(), harness.folder.path() / "socket"});
        ASSERT_FALSE(quorvane.isSecondInstance());
        auto& state = quorvane.state();
        ASSERT_TRUE(processEventsUntil(
            [&] { return harness.preferences->boolean(diagnostics::CrashCheck::runningKey) == true; }));
        state.toggle();
        ASSERT_TRUE(processEventsUntil([&] { return state.phase().kind() == AppState::Phase::Kind::recording; }));
        state.toggleMute();
        ASSERT_TRUE(harness.muteBackend->device("qv_mic").muted);

        MenuBarView& panel = *quorvane.panel();
        panel.popUp({});
        QTimer::singleShot(0, &panel, [&panel] { test_support::widgets::clickButton(panel, "Quit Quorvane"); });
        QApplication::exec();  // returns once the program quits
    }
    EXPECT_FALSE(harness.muteBackend->device("qv_mic").muted);
    EXPECT_EQ(harness.preferences->boolean(diagnostics::CrashCheck::runningKey), false);
    const auto folders = harness.recordingFolders();
    ASSERT_EQ(folders.size(), 1u);
    const std::string meta = platform::readFile(folders[0] / "meta.json");
    EXPECT_NE(meta.find("\"recording\""), std::string::npos) << meta;
}

}  // namespace
}  // namespace quorvane::ui
