// The signs of a keyboard's modifier keys (⇧ ⌘ ⌥ ⌃, as in ⇧F5 or ⌃⇧Z) said as the keys' names,
// which the readers after drop: "Shift F5", "Control Shift Z". Each name stands apart from what
// it is glued to. For text before the readers; header-only, for the front ends that do not link
// the synthesis library. Pure; any thread.
//
//   KeyboardModifierSigns::say("Press ⇧F5", KeyboardModifierSigns::english);  // "Press Shift F5"
#pragma once

#include <string>
#include <string_view>

#include "kestrune/tts/shared/word_bytes.hpp"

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
            // Apart from a letter, a digit or another sign.
            if (!out.empty() && word_bytes::isWordByte(out.back())) out += ' ';
            out += word;
            at += 3;
            if (at < text.size() && word_bytes::isWordByte(text[at])) out += ' ';
        }
        return out;
    }
};

}  // namespace kestrune::tts
