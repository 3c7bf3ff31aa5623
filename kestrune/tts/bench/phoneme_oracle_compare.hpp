// The comparison behind the phoneme oracle: a word's phonemes reduced to its syllable nuclei
// (vowel classes that fold what accents and notations write differently) and its stresses, and a
// word-by-word alignment of a front end's words with eSpeak NG's, which joins some unstressed
// words ("of the") and splits nothing of ours. Two readings of a word disagree when the vowel of
// the primary stress differs or when it falls on another syllable.
// Pure; any thread.
//
//   const auto ours = phoneme_oracle::nuclei("əbʤˈɛkt", "en"), theirs = phoneme_oracle::nuclei("ˈɑːbdʒɛkt", "en");
//   phoneme_oracle::disagree(ours, theirs);  // true: the noun against the verb
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::tts::phoneme_oracle {

enum class Stress { none, secondary, primary };

struct Nucleus {
    std::string vowel;  // its class: one spelling for all that the language's accents merge
    Stress stress = Stress::none;
    bool operator==(const Nucleus&) const = default;
};

// The nuclei of one word in IPA or in the Kokoro shorthand (A I O W Y for the diphthongs);
// `language` is "en", "es" or "fr". Consonants, length marks and punctuation are dropped.
std::vector<Nucleus> nuclei(std::string_view phonemes, std::string_view language);

// Both readings compared: none when either has no stress (unstressed function words are no
// evidence), else whether every primary stress of ours (the secondary ones where a word has no
// primary) differs from theirs in its vowel or in the number of syllables before it.
std::optional<bool> disagree(const std::vector<Nucleus>& ours, const std::vector<Nucleus>& theirs);

// Where `disagree` tells nothing, what the two readings of a word still say apart: which side
// alone stresses it (the letter A, ˈA against ə), or, where neither does, whether two full vowels
// of the same syllable differ (reduction to ə or ɪ is no difference: "to" as tu or tə).
enum class Unstressed { same, stressedByUs, stressedByThem, vowelsDiffer };
Unstressed compareUnstressed(const std::vector<Nucleus>& ours, const std::vector<Nucleus>& theirs);

// One aligned pair: `ourFirst`, `ourCount` words of ours against `theirFirst`, `theirCount` of theirs.
struct Link {
    std::size_t ourFirst = 0, ourCount = 0, theirFirst = 0, theirCount = 0;
};

// Aligns our words with theirs by their consonants (which accents change least), one to one
// where it can, several of one side against one of the other (up to three) where that fits
// better, and a word of either side left out where nothing fits. Returns the links in order.
std::vector<Link> align(const std::vector<std::string>& ours, const std::vector<std::string>& theirs);

}  // namespace kestrune::tts::phoneme_oracle
