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
        // The one most words that start with the kanji use (色 シキ, as in 色彩).
        const char* leading;
        // All its Sino-Japanese readings, blank between them.
        const char* readings;
        // In percent, of the dictionary's common words of two kanji with this one first (last),
        // those read wholly Sino-Japanese (光線, 軌跡); 0 where it stands in fewer than three.
        int sinoFirst;
        int sinoLast;
    };

    // Empty for a character that has no such reading.
    static std::string_view of(char32_t kanji);
    // Null for a character that has no such reading.
    static const Entry* find(char32_t kanji);
    // Whether `reading` is one of the kanji's Sino-Japanese readings, as said or voiced inside a
    // word (号 ゴー, 拍 ハク; not 跡 アト).
    static bool isSino(char32_t kanji, std::string_view reading);

    static const Entry table[];
    static const std::size_t tableSize;
};

}  // namespace kestrune::tts
