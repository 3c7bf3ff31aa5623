// Idioms and words that hold a numeral naming no number (一网打尽 catch all at one
// stroke, 千载难逢 once in a thousand years, 百戦錬磨 battle-hardened, 三日月 the
// crescent): the Chinese and Japanese spoken-to-written passes copy them as they stand.
// The words come from the dictionaries the build reads (jieba's idioms, IPADIC's nouns);
// they are found from the numeral, wherever it stands in the word (冰山一角).
//
// A table is built once and only read afterwards; any thread may look words up.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace verbalith::itn {

class NumeralIdioms {
public:
    NumeralIdioms(std::span<const std::string_view> words, bool (*isNumeral)(char32_t));

    // The text with `rewrite` applied to each stretch between idioms, the idioms copied
    // as they stand. An idiom that begins or ends with a numeral counts only where no
    // numeral goes on beside it: "十万火急" is one, "三十万火急" holds none.
    std::string rewriteAround(std::string_view text, const std::function<std::string(std::string_view)>& rewrite) const;

private:
    struct Candidate {
        std::string_view word;
        std::size_t numeralAt;  // the byte offset in the word of the numeral looked up by
    };
    bool numeral(char32_t c) const { return c < numerals_.size() && numerals_[c] != 0; }

    // A key's candidates, a stretch of candidates_.
    struct Group {
        std::size_t begin = 0, size = 0;
    };
    // By the numeral and the character after it (or, for a numeral that ends its word, the
    // character before it and the numeral), longest first: a numeral is looked up once or twice.
    // One array holds every key's candidates: most keys have one, and a list each cost the
    // first use as much as the keys did.
    std::unordered_map<std::string_view, Group> byNumeralAndNext_, byLastNumeral_;
    std::vector<Candidate> candidates_;
    // The numerals of the words below U+10000, and the first two bytes of their UTF-8
    // forms: every character of a text is tested by the second, most (kana) at once.
    // Bytes, not bits: the test is one load on the path every character takes.
    std::vector<unsigned char> numerals_ = std::vector<unsigned char>(0x10000, 0);
    std::vector<unsigned char> leadingBytes_ = std::vector<unsigned char>(0x10000, 0);
    bool (*isNumeral_)(char32_t);  // any numeral, beside an idiom
};

// The words of the generated tables.
std::span<const std::string_view> chinese_numeral_idiom_words();
std::span<const std::string_view> japanese_numeral_idiom_words();

}  // namespace verbalith::itn
