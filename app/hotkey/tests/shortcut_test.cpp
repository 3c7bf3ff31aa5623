#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "app/hotkey/shortcut.hpp"
#include "app/hotkey/shortcut_name.hpp"

namespace quorvane::hotkey {
namespace {

struct TextCase {
    Shortcut shortcut;
    const char* stored;
    const char* shown;
};

class ShortcutText : public testing::TestWithParam<TextCase> {};

TEST_P(ShortcutText, RoundTripsThroughTheStoredFormAndShowsTheDesktopsOrder) {
    const auto& [shortcut, stored, shown] = GetParam();
    EXPECT_EQ(shortcut.storedText(), stored);
    EXPECT_EQ(shortcut.description(), shown);
    EXPECT_EQ(Shortcut::parse(stored), shortcut) << stored;
}

INSTANTIATE_TEST_SUITE_P(
    Combinations, ShortcutText,
    testing::Values(TextCase{ShortcutName::toggleRecording().defaultShortcut.value(), "ctrl+alt+super+r",
                             "Ctrl+Alt+Super+R"},
                    TextCase{ShortcutName::toggleMute().defaultShortcut.value(), "ctrl+alt+super+m",
                             "Ctrl+Alt+Super+M"},
                    TextCase{{XK_F5, Shortcut::shift}, "shift+F5", "Shift+F5"},
                    TextCase{{XK_plus, Shortcut::control}, "ctrl+plus", "Ctrl+plus"},
                    TextCase{{XK_space, 0}, "space", "space"}));

TEST(ShortcutParse, RefusesUnknownNamesAndEmptyKeys) {
    for (const char* text : {"", "ctrl+", "hyper+r", "ctrl+nosuchkey", "+"}) {
        EXPECT_EQ(Shortcut::parse(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace quorvane::hotkey
