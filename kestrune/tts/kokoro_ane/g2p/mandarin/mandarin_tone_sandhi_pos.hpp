// The tone sandhi for callers that have a word segmentation with part-of-speech tags: 不 keeps
// its tone between two equal syllables (是不是), a one-syllable numeral 一 (tag "m") keeps its
// tone, and third-tone runs change within each word first and then across neighbouring words.
//
//   apply(syllables /* ni3 hao3 ma3 */, {{0, 2}, {2, 3}}, {"v", "y"});   // ni2 hao2 ma3
//
// Words are half-open ranges of syllable indexes, one tag per word (the caller keeps the two
// lists the same length). Stateless; any thread may call it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"

namespace kestrune::tts {

struct MandarinToneSandhiPOS {
    using WordRange = std::pair<std::ptrdiff_t, std::ptrdiff_t>;  // [first, second)

    static void apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables, const std::vector<WordRange>& words,
                      const std::vector<std::string>& tags);

private:
    static void applyBuYiSandhi(std::vector<MandarinPinyinNormalizer::Syllable>& syllables,
                                const std::vector<WordRange>& words, const std::vector<std::string>& tags);
    static void applyThirdToneSandhi(std::vector<MandarinPinyinNormalizer::Syllable>& syllables,
                                     const std::vector<WordRange>& words);
};

}  // namespace kestrune::tts
