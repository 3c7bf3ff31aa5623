// The tone changes of connected Mandarin over a stretch of syllables: 不 (bu4) before a fourth
// tone reads bu2; 一 (yi1) reads yi4 before tones 1–3 and yi2 before a fourth; in a run of third
// tones all but the last read as second tones. Only base and tone are looked at, and a syllable
// that keeps its tone is no 不 or 一.
//
//   {ni3, hao3} -> {ni2, hao3};  {yi1, ge4} -> {yi2, ge4}
//
// Stateless; any thread may call it.
#pragma once

#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_pinyin_normalizer.hpp"

namespace kestrune::tts {

struct MandarinToneSandhi {
    static void apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables);

    // Every run of two or more tone-3 syllables in [begin, end) keeps tone 3 only on its last.
    static void changeThirdToneRuns(std::vector<MandarinPinyinNormalizer::Syllable>& syllables, std::size_t begin,
                                    std::size_t end);
};

}  // namespace kestrune::tts
