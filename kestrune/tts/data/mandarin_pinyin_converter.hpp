// Builds the Mandarin front end's two pinyin dictionaries from Debian's data: single characters
// from the Unihan readings (kMandarin first, then the other kHanyuPinyin and kXHC1983 readings,
// without repeats), phrases from the Rime Terra Pinyin dictionary (its multi-character entries,
// keys already converted to simplified characters, tone digits turned into tone marks, the
// highest-weight reading kept for a key). Writes both in the dictionaries' record format.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct MandarinPinyinConverter {
    using Singles = std::map<std::uint32_t, std::vector<std::string>>;
    using Phrases = std::map<std::string, std::vector<std::string>>;

    // "lve4" -> "lüè", "zhong1" -> "zhōng", "ma5" -> "ma": ü for v, the mark on a or e, else the
    // o of ou, else the last vowel (a lone m or n takes it).
    static std::string toneMarked(std::string_view syllable);

    // The text of Unihan_Readings.txt.
    static Singles unihanSingles(std::string_view readingsText);

    // The text of terra_pinyin.dict.yaml: entries follow the "..." line as
    // "text<TAB>syllables[<TAB>weight]"; an entry without a weight has the full weight (100%).
    static Phrases terraPhrases(std::string_view dictionaryText);

    static std::string encodedSingles(const Singles& singles);
    static std::string encodedPhrases(const Phrases& phrases);
};

}  // namespace kestrune::tts
