// Merges the diminutive 儿 ("er") into the syllable before it: that syllable keeps its base and
// tone and gets the erhua flag, and the "er" syllable goes. Two "er" in a row never merge.
// The front end merges first and applies the tone sandhi after, on each stretch it flushes.
//
//   {na3, er2} -> {na3 with erhua}
//
// Stateless; any thread may call it.
#pragma once

#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"

namespace kestrune::tts {

struct MandarinErhua {
    static void merge(std::vector<MandarinPinyinNormalizer::Syllable>& syllables);
};

}  // namespace kestrune::tts
