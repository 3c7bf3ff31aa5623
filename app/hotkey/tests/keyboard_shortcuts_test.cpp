#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "app/hotkey/hotkey_manager.hpp"
#include "app/hotkey/keyboard_shortcuts.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/qt/event_loop.hpp"
#include "test_support/xvfb/xvfb_session.hpp"

namespace quorvane::hotkey {
namespace {

using test_support::AppLogLines;
using test_support::joined;
using test_support::xvfb::XvfbSession;

class KeyboardShortcutsTest : public testing::Test {
protected:
    // First: the shortcuts read the display through the application's event loop.
    const bool application = (test_support::qt::ensureApplication(), true);

    std::shared_ptr<platform::Preferences> loadPreferences() {
        return std::make_shared<platform::Preferences>(folder.path() / "preferences.json");
    }

    // Sends the keys, then lets the shortcuts handle what the server sent.
    void keys(KeyboardShortcuts& shortcuts, const std::vector<std::string>& args) {
        display.xdotool(args);
        shortcuts.dispatchPendingEvents();
    }

    platform::TemporaryFolder folder;
    XvfbSession display{false};
    std::optional<KeyboardShortcuts> shortcuts{std::in_place, loadPreferences(), display.display()};
};

TEST_F(KeyboardShortcutsTest, RecordingTogglesOnceOnReleaseAndMuteAtOnceOnPress) {
    int toggles = 0;
    int muteToggles = 0;
    HotkeyManager manager([&] { ++toggles; }, [&] { ++muteToggles; }, *shortcuts);

    // Held for a while: the server repeats the key every 10 ms after 20 ms.
    display.setKeyRepeat(20, 10);
    keys(*shortcuts, {"keydown", "ctrl+alt+super+r", "sleep", "0.2"});
    EXPECT_EQ(toggles, 0) << "acted before the keys were released";
    keys(*shortcuts, {"keyup", "r", "keyup", "ctrl+alt+super"});
    EXPECT_EQ(toggles, 1);

    keys(*shortcuts, {"keydown", "ctrl+alt+super+m", "sleep", "0.2"});
    EXPECT_EQ(muteToggles, 1) << "mute waits for the release or follows the repeats";
    keys(*shortcuts, {"keyup", "ctrl+alt+super+m"});
    keys(*shortcuts, {"key", "ctrl+alt+super+m"});
    EXPECT_EQ(muteToggles, 2);
    EXPECT_EQ(toggles, 1);

    // The key alone, or with other modifiers, is not the combination.
    keys(*shortcuts, {"key", "ctrl+alt+r", "key", "ctrl+alt+super+shift+r", "key", "m"});
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(muteToggles, 2);
}

TEST_F(KeyboardShortcutsTest, WorksWithCapsLockAndNumLockOn) {
    int toggles = 0;
    HotkeyManager manager([&] { ++toggles; }, [] {}, *shortcuts);
    keys(*shortcuts, {"key", "Caps_Lock", "key", "Num_Lock"});
    keys(*shortcuts, {"key", "ctrl+alt+super+r"});
    EXPECT_EQ(toggles, 1);
}

TEST_F(KeyboardShortcutsTest, ADisabledShortcutDoesNothingUntilEnabledAgain) {
    int muteToggles = 0;
    HotkeyManager manager([] {}, [&] { ++muteToggles; }, *shortcuts);
    shortcuts->disable({ShortcutName::toggleMute()});
    EXPECT_FALSE(shortcuts->isListening(ShortcutName::toggleMute()));
    EXPECT_TRUE(shortcuts->isListening(ShortcutName::toggleRecording()));
    keys(*shortcuts, {"key", "ctrl+alt+super+m"});
    EXPECT_EQ(muteToggles, 0);

    shortcuts->enable({ShortcutName::toggleMute()});
    keys(*shortcuts, {"key", "ctrl+alt+super+m"});
    EXPECT_EQ(muteToggles, 1);
}

TEST_F(KeyboardShortcutsTest, AStoredUserChoiceReplacesTheDefaultAfterARestart) {
    const Shortcut chosen{XK_F5, Shortcut::control | Shortcut::shift};
    shortcuts->setShortcut(chosen, ShortcutName::toggleRecording());
    shortcuts.reset();

    shortcuts.emplace(loadPreferences(), display.display());
    EXPECT_EQ(shortcuts->shortcut(ShortcutName::toggleRecording()), chosen);
    EXPECT_EQ(shortcuts->shortcut(ShortcutName::toggleMute()), ShortcutName::toggleMute().defaultShortcut);
    int toggles = 0;
    HotkeyManager manager([&] { ++toggles; }, [] {}, *shortcuts);
    keys(*shortcuts, {"key", "ctrl+alt+super+r"});
    EXPECT_EQ(toggles, 0);
    keys(*shortcuts, {"key", "ctrl+shift+F5"});
    EXPECT_EQ(toggles, 1);

    // A removed combination listens for nothing.
    shortcuts->setShortcut(std::nullopt, ShortcutName::toggleRecording());
    EXPECT_EQ(shortcuts->shortcut(ShortcutName::toggleRecording()), std::nullopt);
    EXPECT_FALSE(shortcuts->isListening(ShortcutName::toggleRecording()));
    keys(*shortcuts, {"key", "ctrl+shift+F5"});
    EXPECT_EQ(toggles, 1);
}

TEST_F(KeyboardShortcutsTest, ACombinationAnotherProgramHoldsIsLoggedAndLeftAlone) {
    HotkeyManager first([] {}, [] {}, *shortcuts);
    const AppLogLines log("app");
    KeyboardShortcuts other(loadPreferences(), display.display());
    HotkeyManager second([] {}, [] {}, other);
    EXPECT_FALSE(other.isListening(ShortcutName::toggleRecording()));
    EXPECT_TRUE(log.contains("error: hotkey Ctrl+Alt+Super+R is taken by another program")) << joined(log.lines());
    EXPECT_TRUE(log.contains("error: hotkey Ctrl+Alt+Super+M is taken by another program")) << joined(log.lines());
}

TEST(KeyboardShortcutsWithoutX11, AWaylandSessionTurnsHotkeysOffWithALogLine) {
    const char* saved = std::getenv("DISPLAY");
    const std::string display = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    const AppLogLines log("app");
    platform::TemporaryFolder folder;
    KeyboardShortcuts shortcuts(std::make_shared<platform::Preferences>(folder.path() / "p.json"));
    HotkeyManager manager([] {}, [] {}, shortcuts);
    unsetenv("WAYLAND_DISPLAY");
    if (saved != nullptr) setenv("DISPLAY", display.c_str(), 1);

    EXPECT_FALSE(shortcuts.isAvailable());
    EXPECT_FALSE(shortcuts.isListening(ShortcutName::toggleRecording()));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"notice: hotkeys: off, this Wayland session has no X11 display"});
}

}  // namespace
}  // namespace quorvane::hotkey
