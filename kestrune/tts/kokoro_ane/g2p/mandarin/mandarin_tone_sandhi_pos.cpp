#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_tone_sandhi_pos.hpp"

#include <algorithm>
#include <optional>

#include "kestrune/tts/kokoro_ane/g2p/mandarin/mandarin_tone_sandhi.hpp"

namespace kestrune::tts {
namespace {

bool inside(const MandarinToneSandhiPOS::WordRange& word, std::size_t count) {
    return word.first >= 0 && word.first <= word.second && word.second <= static_cast<std::ptrdiff_t>(count);
}

}  // namespace

void MandarinToneSandhiPOS::apply(std::vector<MandarinPinyinNormalizer::Syllable>& syllables,
                                  const std::vector<WordRange>& words, const std::vector<std::string>& tags) {
    if (syllables.size() < 2) return;
    applyBuYiSandhi(syllables, words, tags);
    applyThirdToneSandhi(syllables, words);
}

void MandarinToneSandhiPOS::applyBuYiSandhi(std::vector<MandarinPinyinNormalizer::Syllable>& syllables,
                                            const std::vector<WordRange>& words,
                                            const std::vector<std::string>& tags) {
    const auto count = static_cast<std::ptrdiff_t>(syllables.size());
    std::vector<std::optional<std::size_t>> wordOf(syllables.size());
    for (std::size_t w = 0; w < words.size(); ++w) {
        for (auto i = std::max<std::ptrdiff_t>(words[w].first, 0); i < std::min(words[w].second, count); ++i)
            wordOf[static_cast<std::size_t>(i)] = w;
    }
    for (std::size_t i = 0; i + 1 < syllables.size(); ++i) {
        auto& syllable = syllables[i];
        const auto& next = syllables[i + 1];
        if (syllable.base == "bu" && syllable.tone == 4 && next.tone == 4) {
            if (!(i > 0 && syllables[i - 1].base == next.base)) syllable.tone = 2;
        } else if (syllable.base == "yi" && syllable.tone == 1) {
            const auto word = wordOf[i];
            if (word && words[*word].second - words[*word].first == 1 && *word < tags.size() && tags[*word] == "m")
                continue;
            if (next.tone >= 1 && next.tone <= 3) syllable.tone = 4;
            else if (next.tone == 4) syllable.tone = 2;
        }
    }
}

void MandarinToneSandhiPOS::applyThirdToneSandhi(std::vector<MandarinPinyinNormalizer::Syllable>& syllables,
                                                 const std::vector<WordRange>& words) {
    for (const auto& word : words) {
        if (!inside(word, syllables.size())) continue;
        MandarinToneSandhi::changeThirdToneRuns(syllables, static_cast<std::size_t>(word.first),
                                                static_cast<std::size_t>(word.second));
    }
    // Left to right, so each pair sees the changes the pairs before it made.
    for (std::size_t w = 0; w + 1 < words.size(); ++w) {
        const auto& first = words[w];
        const auto& second = words[w + 1];
        if (!inside(first, syllables.size()) || !inside(second, syllables.size())) continue;
        if (first.first == first.second || second.first == second.second) continue;
        auto& last = syllables[static_cast<std::size_t>(first.second - 1)];
        if (last.tone == 3 && syllables[static_cast<std::size_t>(second.first)].tone == 3) last.tone = 2;
    }
}

}  // namespace kestrune::tts
