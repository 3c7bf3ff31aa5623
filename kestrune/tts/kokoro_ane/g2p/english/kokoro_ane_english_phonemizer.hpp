// The English front end of the Kokoro synthesizer: normalized English text in, one phoneme group
// per word out, groups separated by single spaces, known punctuation attached to the group
// before it. Capitals among lower-case words are spelled (EnglishInitialisms), a heteronym takes
// the reading its neighbours choose (EnglishHeteronyms); each other
// word goes through the custom lexicon, the letter-name exceptions, the lexicon
// maps, short initialisms, possessive and hyphenated decompositions and, last, the caller's
// fallback (the neural model), which receives the word's key.
//
//   KokoroAneEnglishPhonemizer phonemizer{words, caseSensitive, {}, {",", "!"}};
//   phonemizer.phonemize("Hello, world!", fallback);  // "həlˈO, wˈɜɹld!"
//
// An immutable value; the fallback is called one word at a time.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrune::tts {

struct KokoroAneEnglishPhonemizer {
    using Tokens = std::vector<std::string>;
    // Receives a word's key; none when it has no answer; may throw.
    using Fallback = std::function<std::optional<Tokens>(const std::string& key)>;

    std::unordered_map<std::string, Tokens> wordToPhonemes;
    std::unordered_map<std::string, Tokens> caseSensitiveWordToPhonemes;
    std::unordered_map<std::string, std::string> customLexicon;
    std::set<std::string, std::less<>> allowedPunctuation;

    // KokoroAneError::inputProcessingFailed for blank text or no output; the fallback's errors pass.
    // A stop request ends it with CancellationError between words: a long text of words the
    // lexicon holds never asks the fallback, which may look at the stop too.
    std::string phonemize(std::string_view text, const Fallback& fallback, const std::stop_token& stop = {}) const;

    static std::string normalizeKey(std::string_view word);
    static std::vector<std::string> splitWords(std::string_view text);
    static std::string normalizeApostrophes(std::string_view text);

private:
    // The letter names of capitals among lower-case words that no entry of the lexicon writes in
    // capitals (EnglishInitialisms).
    std::optional<std::string> initialismAmongLowerCase(const std::vector<std::string>& tokens, std::size_t index) const;
    // The reading the words beside a heteronym choose (EnglishHeteronyms), when the lexicon has it.
    std::optional<std::string> heteronymReading(const std::vector<std::string>& tokens, std::size_t index,
                                                bool inCompound = false) const;
    // A word of re- (again) and a word read either way, as a noun after a determiner (our reestimate).
    std::optional<std::string> againPrefixedNoun(const std::vector<std::string>& tokens, std::size_t index) const;
    std::optional<std::string> resolveWord(const std::string& word, const Fallback* fallback) const;
    std::optional<std::string> lookupLexiconWord(const std::string& word) const;
    std::optional<std::string> spellAsLetterNames(const std::string& word) const;
    std::optional<std::string> resolveWholeCompoundPossessive(const std::string& word) const;
    std::optional<std::string> resolveHyphenatedCompound(const std::string& word, const Fallback* fallback) const;
    std::optional<std::string> resolvePossessive(const std::string& word) const;
    // A mixed-case word the lexicon lacks whole, word by word (NullImporter, SSLContext; the plural
    // of capitals, CDs), each word the lexicon lacks or holds only as an abbreviation (the dep of
    // depType) by the fallback; none when one is said by neither.
    std::optional<std::string> resolveMixedCase(const std::string& word, const Fallback* fallback) const;
};

}  // namespace kestrune::tts
