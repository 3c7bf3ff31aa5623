// Hindi spoken-to-written numbers: the reader of Devanagari number words that every
// Hindi ITN pass uses ("दो लाख पचास हजार" is 250000, "सवा सौ" 125) and the writer of
// Devanagari digits, and the cardinal pass that rewrites every remaining run of
// number words in a text ("मैं दो सौ पचास" becomes "मैं २५०").
//
// Words are compared as exact UTF-8 bytes in the decomposed nukta spelling (a nukta
// letter is its base consonant followed by U+093C), which the caller has applied.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "verbalith/itn/shared/fixed_words.hpp"

namespace verbalith::itn::hi::cardinal {

// 0 to 99 for the 124 spellings of the number words; nothing for any other word.
std::optional<std::int64_t> word_to_value(std::string_view word);

// Those 124 spellings.
std::vector<std::string_view> number_word_spellings();

// 100 to 10^9 for the six spellings of the scale words.
std::optional<std::int64_t> scale_value(std::string_view word);

// "सवा", "साढ़े", "पौन", "पौने", "पौना", "डेढ़", "ढाई": a fraction more or less than
// the number that follows.
bool is_modifier(std::string_view word);

bool is_hi_number_word(std::string_view word);

// A number word, a scale word or a modifier: the words a run of a number is made of.
bool is_numeric_word(std::string_view word);

// Every word must take part: split at the largest scale word present. Nothing for a
// list that does not read or whose value leaves the signed 64-bit range.
std::optional<std::int64_t> parse_compound_number(std::span<const std::string_view> words);

// The smallest scale value among the words; 1 when there is none.
std::int64_t find_lowest_scale(std::span<const std::string_view> words);

// Like parse_compound_number, with an optional modifier first ("साढ़े तीन सौ" is 350).
std::optional<std::int64_t> words_to_number(std::span<const std::string_view> words);

// Devanagari digits U+0966 to U+096F, "-" before a negative value, no grouping.
std::string to_devanagari(std::int64_t n);

// Every ASCII digit replaced by its Devanagari digit.
std::string to_devanagari_str(std::string_view text);

// The digit character of d, for d from 0 to 9.
std::string to_devanagari_digit(int d);

// (core, mark): one trailing "!", ",", ".", ":", ";" or "?" taken off.
std::pair<std::string_view, std::string_view> strip_trailing_punct(std::string_view word);

// True when the words of `phrase` (cut at spaces) stand in `words` from position i on.
bool phrase_at(std::span<const std::string_view> words, std::size_t i, std::string_view phrase);

// A word whose value is 0 to 9; nothing for any other word.
std::optional<std::int64_t> digit_word_value(std::string_view word);

// Words joined by single spaces.
std::string join_words(std::span<const std::string> pieces);

// What a pass writes for the words from a position up to `next`.
struct WordsTaken {
    std::string text;
    std::size_t next;
};

using WordTaker =
    std::function<std::optional<WordsTaken>(std::span<const std::string_view> words, std::size_t i,
                                            std::span<const std::string> written)>;

// A pass over the words of `text`, left to right: `take` reads what begins at word i
// (`written` holds the pieces so far), and a word it does not read is copied. The
// pieces are joined by single spaces; a text with no words comes back as it stands.
std::string rewrite_words(std::string_view text, const WordTaker& take);

// The end of the run of words that `belongs` accepts from a position. A pass that asks
// at every word of a long run finds the same end each time, so the last run is kept:
// each run is read once.
class RunEnds {
public:
    explicit RunEnds(bool (*belongs)(std::string_view word)) : belongs_(belongs) {}
    std::size_t from(std::span<const std::string_view> words, std::size_t start);

private:
    bool (*belongs_)(std::string_view);
    const std::string_view* words_ = nullptr;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

// The cardinal pass; "ऋण" (minus) before a number in Devanagari digits becomes its sign
// ("ऋण १.५" is "-१.५").
std::string process(std::string_view text);

// Idioms and sayings whose numbers count nothing ("चार चाँद लगाना", "एक अनार सौ
// बीमार"): every pass leaves them as they stand. Each begins a word.
const FixedWords& idioms();

// Whether `c` goes on a word (is no white space): no idiom begins right after one.
bool continues_word(char32_t c);

}  // namespace verbalith::itn::hi::cardinal
