#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_erhua.hpp"

#include <cstddef>

namespace kestrune::tts {

void MandarinErhua::merge(std::vector<MandarinPinyinNormalizer::Syllable>& syllables) {
    // From the end, so a merge never changes the indexes still to visit.
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(syllables.size()) - 1; i >= 1;) {
        auto& previous = syllables[static_cast<std::size_t>(i - 1)];
        if (syllables[static_cast<std::size_t>(i)].base == suffix && !previous.base.empty() &&
            previous.base != suffix && previous.base != "er") {
            previous.erhua = true;
            syllables.erase(syllables.begin() + i);
            i -= 2;
        } else {
            i -= 1;
        }
    }
    for (auto& syllable : syllables) {
        if (syllable.base == suffix) syllable = {"er", 2, false};
    }
}

}  // namespace kestrune::tts
