#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_tone_sandhi.hpp"

namespace kestrune::tts {

void MandarinToneSandhi::apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables) {
    if (syllables.size() < 2) return;
    // Only the earlier syllable changes, so each step reads the next syllable's tone as it is now.
    for (std::size_t i = 1; i < syllables.size(); ++i) {
        auto& previous = syllables[i - 1];
        const int next = syllables[i].tone;
        if (previous.keepsTone) continue;
        if (previous.base == "bu" && previous.tone == 4 && next == 4) {
            previous.tone = 2;
        } else if (previous.base == "yi" && previous.tone == 1) {
            if (next >= 1 && next <= 3) previous.tone = 4;
            else if (next == 4) previous.tone = 2;
        }
    }
    changeThirdToneRuns(syllables, 0, syllables.size());
}

void MandarinToneSandhi::changeThirdToneRuns(std::vector<MandarinPinyinNormalizer::Syllable>& syllables,
                                             std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end;) {
        if (syllables[i].tone != 3) {
            ++i;
            continue;
        }
        std::size_t runEnd = i;
        while (runEnd < end && syllables[runEnd].tone == 3) ++runEnd;
        for (std::size_t k = i; k + 1 < runEnd; ++k) syllables[k].tone = 2;
        i = runEnd;
    }
}

}  // namespace kestrune::tts
