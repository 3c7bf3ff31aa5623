#include "kestrune/text_normalization/part_of_speech_tagger.hpp"

#include <string>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune {

namespace {

bool isWordCharacter(char32_t c) {
    return !platform::unicode::isWhiteSpace(c) && !platform::unicode::isPunctuation(c);
}

// The last whole word that ends before `position` (punctuation around it dropped),
// lower-cased; a word still running at `position` is the one being asked about.
std::string previousWord(std::string_view text, std::size_t position) {
    std::size_t cursor = 0;
    std::size_t wordBegin = 0, wordEnd = 0;
    std::size_t lastBegin = 0, lastEnd = 0;
    bool inWord = false;
    while (cursor < position && cursor < text.size()) {
        const std::size_t begin = cursor;
        const char32_t c = platform::unicode::decodeNext(text, cursor);
        const bool wordCharacter = isWordCharacter(c) || (inWord && c == '\'');
        if (wordCharacter && !inWord) wordBegin = begin;
        if (wordCharacter) wordEnd = cursor;
        if (!wordCharacter && inWord) {
            lastBegin = wordBegin;
            lastEnd = wordEnd;
        }
        inWord = wordCharacter;
    }
    return platform::unicode::lowercased(text.substr(lastBegin, lastEnd - lastBegin));
}

bool isOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
    for (const std::string_view w : words) {
        if (word == w) return true;
    }
    return false;
}

}  // namespace

LexicalClass RulePartOfSpeechTagger::lexicalClass(std::string_view text, std::size_t position) const {
    const std::string before = previousWord(text, position);
    if (before.empty()) return LexicalClass::none;
    if (isOneOf(before, {"a", "an", "the", "this", "that", "these", "those", "each", "every", "another", "some",
                         "any", "no", "my", "your", "his", "her", "its", "our", "their"}) ||
        before.ends_with("'s")) {
        return LexicalClass::noun;
    }
    if (isOneOf(before, {"to", "i", "you", "he", "she", "it", "we", "they"})) return LexicalClass::verb;
    return LexicalClass::none;
}

}  // namespace kestrune
