// Builds the Mandarin front end's two pinyin dictionaries from Debian's data: single characters
// from the Unihan readings (kMandarin first, then the other kHanyuPinyin and kXHC1983 readings,
// without repeats), phrases from the Rime Terra Pinyin dictionary (its multi-character entries,
// keys already converted to simplified characters, tone digits turned into tone marks, the
// highest-weight reading kept for a key, Taiwan's readings of a few characters given the tone
// mainland speech has: 信息 xìnxī), less the phrases that read a character by a reading it
// rarely has and that the segmenter's dictionary does not know as words: matched greedily, such a
// phrase straddles two words of ordinary text (中的 in 生活中的, 不给 in 我不给你). Writes both in
// the dictionaries' record format.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts {

struct MandarinPinyinConverter {
    using Singles = std::map<std::uint32_t, std::vector<std::string>>;
    using Phrases = std::map<std::string, std::vector<std::string>>;
    // A character's readings with how often a corpus used each.
    using Frequencies = std::map<std::uint32_t, std::vector<std::pair<std::string, std::int64_t>>>;

    // "lve4" -> "lüè", "zhong1" -> "zhōng", "ma5" -> "ma": ü for v, the mark on a or e, else the
    // o of ou, else the last vowel (a lone m or n takes it).
    static std::string toneMarked(std::string_view syllable);

    // The text of Unihan_Readings.txt.
    static Singles unihanSingles(std::string_view readingsText);

    // The text of terra_pinyin.dict.yaml: entries follow the "..." line as
    // "text<TAB>syllables[<TAB>weight]"; an entry without a weight has the full weight (100%).
    static Phrases terraPhrases(std::string_view dictionaryText);

    // The kHanyuPinlu counts of Unihan_Readings.txt: "U+5F97<TAB>kHanyuPinlu<TAB>de(5096) dé(1496)".
    static Frequencies unihanFrequencies(std::string_view readingsText);
    // The words of jieba's dictionary, "word frequency tag" per line.
    static std::set<std::string> jiebaWords(std::string_view dictionaryText);
    // Whether a reading is one the character rarely has: under a tenth of its counted uses, a
    // count without a tone mark counting for every tone of its syllable. A neutral tone is a weak
    // form, no other reading; 一, 不 and 儿 change by the front end's own rules.
    static bool isRareReading(std::uint32_t codePoint, std::string_view reading, const Frequencies& frequencies);
    // The phrases without a rare reading, and those with one that are words of `words`.
    static Phrases commonPhrases(const Phrases& phrases, const Frequencies& frequencies,
                                 const std::set<std::string>& words);

    static std::string encodedSingles(const Singles& singles);
    static std::string encodedPhrases(const Phrases& phrases);
};

}  // namespace kestrune::tts
