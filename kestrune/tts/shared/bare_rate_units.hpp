// A rate's unit written alone, with no number before it (the speed in km/h, Mo/s), said in words:
// the normalizers read such a unit only after a number, and the readers then said its letters
// and dropped the slash or said it; an acceleration's m/s² with its power. After a number it is
// left to the normalizer where it reads it (English: all of them; Spanish and French: km/h and
// m/s), and said here otherwise, in the singular after 1 (1 Ko/s: "1 kilooctet par seconde").
// Header-only. Pure; any thread.
//
//   BareRateUnits::say("the speed in km/h", BareRateUnits::english);  // "the speed in kilometers per hour"
#pragma once

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kestrune/tts/shared/word_bytes.hpp"

namespace kestrune::tts {

struct BareRateUnits {
    using Table = std::span<const std::pair<std::string_view, std::string_view>>;

    static constexpr std::pair<std::string_view, std::string_view> englishUnits[] = {
        {"km/h", "kilometers per hour"}, {"km/s", "kilometers per second"}, {"m/s", "meters per second"},
        {"kB/s", "kilobytes per second"}, {"KB/s", "kilobytes per second"}, {"MB/s", "megabytes per second"},
        {"GB/s", "gigabytes per second"}, {"kb/s", "kilobits per second"}, {"Mb/s", "megabits per second"},
        {"m/s²", "meters per second squared"}};
    static constexpr std::pair<std::string_view, std::string_view> spanishUnits[] = {
        {"km/h", "kilómetros por hora"}, {"km/s", "kilómetros por segundo"}, {"m/s", "metros por segundo"},
        {"kB/s", "kilobytes por segundo"}, {"KB/s", "kilobytes por segundo"}, {"MB/s", "megabytes por segundo"},
        {"GB/s", "gigabytes por segundo"}, {"kb/s", "kilobits por segundo"}, {"Mb/s", "megabits por segundo"},
        {"m/s²", "metros por segundo al cuadrado"}};
    static constexpr std::pair<std::string_view, std::string_view> frenchUnits[] = {
        {"km/h", "kilomètres par heure"}, {"km/s", "kilomètres par seconde"}, {"m/s", "mètres par seconde"},
        {"ko/s", "kilooctets par seconde"}, {"Ko/s", "kilooctets par seconde"}, {"Mo/s", "mégaoctets par seconde"},
        {"Go/s", "gigaoctets par seconde"}, {"kb/s", "kilobits par seconde"}, {"Mb/s", "mégabits par seconde"},
        {"m/s²", "mètres par seconde carrée"}};
    // The units Spanish and French normalizers read after a number themselves.
    static constexpr std::string_view romanceReadAfterNumber[] = {"km/h", "m/s"};
    struct Language {
        Table units;
        std::span<const std::string_view> readAfterNumber;
        bool readsAllAfterNumber;
    };
    static constexpr Language english{englishUnits, {}, true}, spanish{spanishUnits, romanceReadAfterNumber, false},
        french{frenchUnits, romanceReadAfterNumber, false};

    static std::string say(std::string_view text, const Language& language) {
        if (text.find('/') == std::string_view::npos) return std::string(text);
        std::string out;
        std::size_t copied = 0;
        for (std::size_t slash = text.find('/'); slash != std::string_view::npos; slash = text.find('/', slash + 1)) {
            // Every unit is over hours or seconds: any other slash is passed at once.
            if (slash + 1 >= text.size() || (text[slash + 1] != 'h' && text[slash + 1] != 's')) continue;
            for (const auto& [written, said] : language.units) {
                const std::size_t cut = written.find('/');
                if (slash < cut || slash - cut < copied || text.substr(slash - cut, written.size()) != written) continue;
                const std::size_t start = slash - cut, end = start + written.size();
                if ((start > 0 && word_bytes::isWordByte(text[start - 1]) && !word_bytes::isDigit(text[start - 1])) ||
                    (end < text.size() && (word_bytes::isWordByte(text[end]) || text[end] == '/')))
                    continue;
                // After a number, glued or a space between.
                std::size_t before = start;
                if (before > 0 && text[before - 1] == ' ') --before;
                const bool afterNumber = before > 0 && word_bytes::isDigit(text[before - 1]);
                if (afterNumber && (language.readsAllAfterNumber ||
                                    std::find(language.readAfterNumber.begin(), language.readAfterNumber.end(),
                                              written) != language.readAfterNumber.end()))
                    continue;
                // A 1 alone: not the end of 21, 0,1 or the placeholder %1.
                const bool one = afterNumber && text[before - 1] == '1' &&
                                 (before == 1 || std::string_view(" \t\n(").find(text[before - 2]) != std::string_view::npos);
                out.append(text.substr(copied, start - copied));
                if (afterNumber && before == start) out.push_back(' ');
                const std::size_t firstEnd = said.find(' ');
                // Every unit's first word is a plural in s.
                out.append(one ? std::string(said.substr(0, firstEnd - 1)).append(said.substr(firstEnd)) : std::string(said));
                copied = end;
                break;
            }
        }
        if (copied == 0) return std::string(text);
        out.append(text.substr(copied));
        return out;
    }
};

}  // namespace kestrune::tts
