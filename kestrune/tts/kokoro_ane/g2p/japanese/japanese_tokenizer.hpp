// Splits Japanese text into words by the cheapest path through a lattice of dictionary and
// unknown-word candidates, as a MeCab analyser does, and gives each word its surface, the
// dictionary's pronunciation and kana reading, and the category of its first character.
// Positions are UTF-8 byte offsets; whitespace joins the words around it and never a word.
//
//   JapaneseTokenizer tokenizer(dictionary);
//   for (const auto& word : tokenizer.tokenize("学校へ行く")) ...
//
// Reads the shared dictionary only; calls need no lock. Time is linear in the text for a
// dictionary of bounded word length.
#pragma once

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_mecab_dictionary.hpp"

namespace kestrune::tts {

class JapaneseTokenizer {
public:
    struct Word {
        std::string surface;
        std::string pron;
        std::string kana;
        std::int64_t charType = 0;
        bool isUnknown = false;
        bool operator==(const Word&) const = default;
    };

    explicit JapaneseTokenizer(std::shared_ptr<const JapaneseMecabDictionary> dictionary)
        : dictionary_(std::move(dictionary)) {}

    // Empty when the text is empty, all whitespace, or no path reaches its end. A stop request
    // ends the call with CancellationError; a dictionary file cut short under it with
    // KokoroAneError::modelNotLoaded.
    std::vector<Word> tokenize(std::string_view text, const std::stop_token& stop = {}) const;

    const JapaneseMecabDictionary& dictionary() const { return *dictionary_; }

private:
    std::vector<Word> tokenizeMapped(std::string_view text, const std::stop_token& stop) const;

    std::shared_ptr<const JapaneseMecabDictionary> dictionary_;
};

}  // namespace kestrune::tts
