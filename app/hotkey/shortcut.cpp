#include "app/hotkey/shortcut.hpp"

#include <X11/Xlib.h>

#include <array>
#include <cctype>
#include <utility>

namespace quorvane::hotkey {
namespace {

struct ModifierName {
    Shortcut::Modifier flag;
    std::string_view stored;
    std::string_view shown;
};

// In the order the desktop shows them.
constexpr std::array<ModifierName, 4> modifierNames{{
    {Shortcut::control, "ctrl", "Ctrl"},
    {Shortcut::shift, "shift", "Shift"},
    {Shortcut::option, "alt", "Alt"},
    {Shortcut::command, "super", "Super"},
}};

std::string keyName(std::uint32_t key) {
    const char* name = XKeysymToString(key);
    return name != nullptr ? name : "";
}

}  // namespace

std::string Shortcut::shownModifiers(std::uint32_t modifiers) {
    std::string text;
    for (const auto& name : modifierNames) {
        if ((modifiers & name.flag) != 0) text += std::string(name.shown) + "+";
    }
    return text;
}

std::string Shortcut::storedModifiers(std::uint32_t modifiers) {
    std::string text;
    for (const auto& name : modifierNames) {
        if ((modifiers & name.flag) != 0) text += std::string(name.stored) + "+";
    }
    return text;
}

std::string Shortcut::description() const {
    const std::string text = shownModifiers(modifiers);
    std::string key = keyName(this->key);
    if (key.size() == 1) key[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    return text + key;
}

std::string Shortcut::storedText() const { return storedModifiers(modifiers) + keyName(key); }

std::optional<Shortcut> Shortcut::parse(std::string_view text) {
    Shortcut shortcut;
    while (true) {
        const auto plus = text.find('+');
        // A last part of "+" alone is the plus key itself.
        if (plus == std::string_view::npos || plus + 1 == text.size()) break;
        const auto part = text.substr(0, plus);
        bool known = false;
        for (const auto& name : modifierNames) {
            if (part == name.stored) {
                shortcut.modifiers |= name.flag;
                known = true;
            }
        }
        if (!known) return std::nullopt;
        text.remove_prefix(plus + 1);
    }
    if (text.empty()) return std::nullopt;
    const KeySym key = XStringToKeysym(std::string(text).c_str());
    if (key == NoSymbol) return std::nullopt;
    shortcut.key = static_cast<std::uint32_t>(key);
    return shortcut;
}

}  // namespace quorvane::hotkey
