// Each kanji's Sino-Japanese (on) reading in katakana, the one most words of the dictionary use:
// the reading of a kanji inside a compound the dictionary lacks (簡体 カン タイ). The table is
// generated at build time from Unihan and IPADIC.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestrune::tts {

struct JapaneseOnReadings {
    struct Entry {
        char32_t kanji;
        const char* reading;
    };

    // Empty for a character that has no such reading.
    static std::string_view of(char32_t kanji);

    static const Entry table[];
    static const std::size_t tableSize;
};

}  // namespace kestrune::tts
