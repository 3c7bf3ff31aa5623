// Merges the diminutive suffix 儿 into the syllable before it: that syllable keeps its base and
// tone and gets the erhua flag, and the suffix goes. The suffix is the syllable "r", as the
// phrase dictionary spells it and as the front end writes a 儿 that ends a word; a syllable "er"
// (二, 而, 耳, or 儿 read in full as in 儿子) is never merged. A suffix with nothing to merge
// into is said in full, as "er" with the second tone. The front end merges first and applies
// the tone sandhi after, on each stretch it flushes.
//
//   {na3, r5} -> {na3 with erhua};  {shi2, er4} stays
//
// Stateless; any thread may call it.
#pragma once

#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"

namespace kestrune::tts {

struct MandarinErhua {
    static constexpr const char* suffix = "r";

    static void merge(std::vector<MandarinPinyinNormalizer::Syllable>& syllables);
};

}  // namespace kestrune::tts
