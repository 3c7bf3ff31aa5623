// The signs of a keyboard's modifier keys (⇧ ⌘ ⌥ ⌃, as in ⇧F5 or ⌃⇧Z) said as the keys' names,
// which the readers after drop: "Shift F5", "Control Shift Z". Each name stands apart from what
// it is glued to. For text before the readers; header-only, for the front ends that do not link
// the synthesis library. Pure; any thread.
//
//   KeyboardModifierSigns::say("Press ⇧F5", KeyboardModifierSigns::english);  // "Press Shift F5"
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct KeyboardModifierSigns {
    struct Words {
        std::string_view shift, command, option, control;
    };
    static constexpr Words english = {"Shift", "Command", "Option", "Control"};
    static constexpr Words spanish = {"Mayúsculas", "Comando", "Opción", "Control"};
    static constexpr Words french = {"Majuscule", "Commande", "Option", "Contrôle"};

    static std::string say(std::string_view text, const Words& words) {
        // Every sign begins with one of two lead bytes: most text has none.
        if (text.find("\xE2\x87\xA7") == std::string_view::npos && text.find("\xE2\x8C") == std::string_view::npos)
            return std::string(text);
        const struct { std::string_view sign, word; } keys[] = {
            {"\u21E7", words.shift}, {"\u2318", words.command}, {"\u2325", words.option}, {"\u2303", words.control}};
        std::string out;
        out.reserve(text.size() + 16);
        for (std::size_t at = 0; at < text.size();) {
            std::string_view word;
            for (const auto& key : keys)
                if (text.substr(at, key.sign.size()) == key.sign) word = key.word;
            if (word.empty()) {
                out += text[at++];
                continue;
            }
            if (!out.empty() && joins(out.back())) out += ' ';
            out += word;
            at += 3;
            if (at < text.size() && joins(text[at])) out += ' ';
        }
        return out;
    }

private:
    // A letter, digit or another sign, from which a key's name stands apart.
    static bool joins(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (static_cast<unsigned char>(c) & 0x80) != 0;
    }
};

}  // namespace kestrune::tts
