// The rules of the French front end: tokenization, lookup order, fixed phrases, spelled acronyms,
// elision, word stress, hyphenated compounds, liaison and the numerals' forms before a consonant,
// joining, and the adjustments applied to pronunciations that do not come from the lexicon. Pure
// functions over tables built once.
//
//   auto text = FrenchPhonology::phonemize("les amis", isEntry, lookup);  // "lez amˈi"
//
// Phoneme strings use the French voice's notation: ʁ, ɡ (U+0261), nasal vowels as base vowel plus
// U+0303, "ˈ"/"ˌ" right before the stressed vowel.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kestrune/tts/kokoro_ane/kokoro_ane_lexicon.hpp"

namespace kestrune::tts {

struct FrenchPhonology {
    struct Token {
        std::string text;
        bool isWord = false;
        bool spaceBefore = false;  // whitespace stood between this token and the one before (or the start)
        bool operator==(const Token&) const = default;
    };

    // A lexicon `entry` is already in the voice's notation; a `raw` pronunciation (citation override
    // or fallback) still passes mapToEspeak.
    struct Pronunciation {
        enum class Kind { entry, raw };
        Kind kind = Kind::raw;
        std::string phonemes;
        bool hAspire = false;

        static Pronunciation entry(std::string phonemes, bool hAspire) { return {Kind::entry, std::move(phonemes), hAspire}; }
        static Pronunciation raw(std::string phonemes) { return {Kind::raw, std::move(phonemes), false}; }
    };

    enum class Stress { primary, secondary, none };

    struct Segment {
        bool isWord = false;
        std::string text;
        bool spaceBefore = false;
    };

    struct WordPhonemes {
        std::string phonemes;
        bool hAspire = false;
    };

    using Lookup = std::function<std::optional<Pronunciation>(const std::string& word)>;
    using LexiconPredicate = std::function<bool(const std::string& word)>;

    static std::string phonemize(std::string_view text, const LexiconPredicate& isLexiconEntry, const Lookup& lookup);
    static std::optional<Pronunciation> lookup(const std::string& word, const KokoroAneLexicon& lexicon);
    static std::vector<Token> tokenize(std::string_view text);
    // (number of tokens, phonemes) of the first fixed phrase starting at `index`.
    static std::optional<std::pair<std::size_t, std::string>> matchPhrase(const std::vector<Token>& tokens,
                                                                         std::size_t index);
    static bool isSpelledAcronym(std::string_view text);
    static std::string spell(std::string_view lowerWord);
    static WordPhonemes wordPhonemes(const std::string& word, Stress stress, const Lookup& lookup);
    static std::string addStress(std::string_view phonemes, Stress stress);
    static std::string stripStress(std::string_view phonemes);
    static bool startsWithVowel(std::string_view phonemes);
    static std::string join(const std::vector<Segment>& segments);

    // Adjustment of a raw pronunciation, guided by the written (lower-case, possibly empty) word.
    static std::string mapToEspeak(std::string_view phonemes, std::string_view word);
    // Index of the vowel that takes the stress (a final schwa passes it back), or -1.
    static int lastVowelIndex(std::u32string_view scalars);
    static bool isVowel(char32_t scalar);
    static bool isConsonant(char32_t scalar);

    // The liaison consonant a word sounds before a vowel, appended to its phonemes.
    static std::string applyLiaison(std::string_view word, std::string_view phonemes);
    // Six, dix and huit (alone or ending a compound) lose their final consonant before a word
    // that begins with one: six chats, dix minutes, dix-huit jours. Other words are unchanged.
    static std::string numeralBeforeConsonant(std::string_view word, std::string_view phonemes);
};

}  // namespace kestrune::tts
