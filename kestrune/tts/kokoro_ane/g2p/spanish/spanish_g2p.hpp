// The Spanish front end (Castilian): text in, one phoneme string for the Kokoro Spanish voice out.
// Function words get reduced stress, short all-capital words without vowels are spelled, other
// words come from the optional lexicon or from the letter-to-sound, syllable and stress rules;
// then stops are softened and nasals assimilated within and across words.
//
//   SpanishG2P::phonemize("Hola, ¿cómo estás?", KokoroAneLexicon::empty());  // "ˈola, ¿kˈomo estˈas?"
//
// Pure functions over tables built once; any thread may call them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/phoneme_text.hpp"
#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"

namespace kestrune::tts {

struct SpanishG2P {
    struct Token {
        std::string text;
        bool isWord = false;
        bool operator==(const Token&) const = default;
    };

    enum class SegmentKind { consonant, vowel, glide };

    struct Segment {
        std::string phone;  // "" for the silent-h marker
        SegmentKind kind = SegmentKind::consonant;
        bool accented = false;
    };

    struct Syllable {
        std::vector<std::size_t> onset;
        std::vector<std::size_t> nucleus;
        std::vector<std::size_t> coda;
    };

    enum class Stress { primary, secondary, none };

    // The front end.
    // The words said for the signs the voice has no sound for (Ctrl+C, a=b, %s, R&D, file_name).
    static constexpr phoneme_text::SignWords signWords = {"más", "igual a", "por ciento", "y", "guion bajo"};

    static std::string phonemize(std::string_view text, const KokoroAneLexicon& lexicon);
    static std::vector<Token> tokenize(std::string_view text);
    static bool isAcronym(std::string_view word);
    static std::string spell(std::string_view word);
    // `previous` is the last phoneme of the word before (0 for none).
    static std::string applyAllophones(std::string_view phonemes, char32_t previous, bool firstPhoneOnly);

    // The word rules.
    static std::string phonemizeWord(std::string_view word, Stress stress);
    static std::string foldForeign(std::string_view word);
    static std::vector<Segment> segment(const std::vector<std::string>& letters);
    // `hiatusAfterLiquid`: an i or u between a consonant and a liquid and a vowel is a vowel of its
    // own (criar), as said; without it, the syllables as written, which the accent rules count.
    static std::optional<std::vector<Syllable>> syllabify(std::vector<Segment>& segments, bool hiatusAfterLiquid = true);
    static std::size_t stressedSyllable(std::string_view word, const std::vector<Segment>& segments,
                                        const std::vector<Syllable>& syllables);
    // The nucleus text before and after the stress mark.
    static std::pair<std::string, std::string> nucleus(const std::vector<std::size_t>& positions,
                                                       const std::vector<Segment>& segments);
};

}  // namespace kestrune::tts
