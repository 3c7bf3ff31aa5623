#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::hotkey {

// A key combination: one key (an X keysym, such as XK_r) and a set of
// modifier keys.
struct Shortcut {
    enum Modifier : std::uint32_t {
        shift = 1u << 0,
        control = 1u << 1,
        option = 1u << 2,   // Alt
        command = 1u << 3,  // Super
    };

    std::uint32_t key = 0;
    std::uint32_t modifiers = 0;

    // "Ctrl+Alt+Super+R": what the menu shows beside its items.
    std::string description() const;
    // "ctrl+alt+super+r": the stored form, read back by parse().
    std::string storedText() const;
    // The modifiers' names in the desktop's order, each followed by "+": "Ctrl+Alt+" as
    // shown, "ctrl+alt+" as stored.
    static std::string shownModifiers(std::uint32_t modifiers);
    static std::string storedModifiers(std::uint32_t modifiers);
    // Reads the stored form; nullopt for an unknown key or modifier name.
    static std::optional<Shortcut> parse(std::string_view text);

    friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

}  // namespace quorvane::hotkey
