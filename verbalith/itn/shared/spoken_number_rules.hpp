// What a language's spoken numbers are made of, as the sentence scanner and the cardinal
// taggers need it: which words belong to a number where they stand, its joiner ("y",
// "und", "et", "and"), its sign words and its articles. One rule set per language,
// given as data; the functions here are the only place the rules are applied.
//
// Pure functions over constant data; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn {

struct SpokenNumberRules {
    bool (*isNumberWord)(std::string_view word);  // lower-case
    // A joiner belongs between two neighbours of one number ("treinta y cinco").
    std::string_view joiner;
    bool (*joins)(std::string_view previous, std::string_view next);
    // A sign belongs before a word that can open a signed number, unless a number word
    // stands before it ("cinco menos dos" is no negative number).
    std::span<const std::string_view> signs;
    bool (*opensSignedNumber)(std::string_view next);
    // Words after which a sign word is an adverb, not a sign ("au moins un", "al menos una").
    std::span<const std::string_view> signIsAdverbAfter = {};
    // An article ("un", "a") is the number one before a scale word it counts ("un
    // millón", "a hundred"); with `articleInsideNumber`, also after a number word or the
    // joiner ("treinta y un") and before the joiner ("ein und zwanzig"). Anywhere else
    // it is the sentence's article.
    std::span<const std::string_view> articles = {};
    bool (*countsScale)(std::string_view article, std::string_view next) = nullptr;
    bool articleInsideNumber = false;
    // The language's own verdict on a word, or nothing to apply the rules above (the
    // English pronoun "one", "oh" and "double" inside digit strings).
    std::optional<bool> (*ownRule)(std::string_view previous, std::string_view word, std::string_view next) = nullptr;
    // The reader of lower-case number words; where it is given, a run of number words
    // is cut into the numbers it says ("diecisiete cuarenta y cinco" is two). Of two
    // cuts into as many numbers, the one whose later numbers do not open with a word
    // that multiplies the count before it ("cent", "mil") wins: "deux cents trois cents"
    // is 200 and 300, not 203 and 100.
    std::optional<Int128> (*read)(std::string_view words) = nullptr;
    bool (*multiplies)(std::string_view word) = nullptr;
    // The words of zero, which no number of several words holds.
    std::span<const std::string_view> zeros = {};
};

// One piece of a spoken number as a language's reader cuts it: a count ("treinta",
// "ciento", "quatre-vingt"), "hundred" or "thousand" multiplying the count before it, or
// a scale word ("millón") closing a group.
struct NumberPiece {
    enum class Kind { count, hundred, thousand, scale };
    Kind kind;
    Int128 value = 0;  // the count, or the scale's value
    Int128 room = 1;   // a count that follows this one is below it: 10 after "treinta", 100 after "ciento"
};

// The piece of a scale word of `value`: 100 multiplies as "hundred", 1000 as
// "thousand", a larger one closes a group.
NumberPiece scale_piece(Int128 value);

// The value of pieces said as one number: each count below the room the count before it
// leaves, "hundred" after a count below a hundred, one "thousand" per group, scale words
// falling. Nothing for pieces in any other order ("veinte treinta" is two numbers, never
// 50) or for a value beyond 128 bits.
std::optional<Int128> read_number_pieces(std::span<const NumberPiece> pieces);

// Whether `word` belongs to a number spoken in several words, between `previous` and
// `next` (all lower-case; a missing neighbour is empty).
bool belongs_to_number(const SpokenNumberRules& rules, std::string_view previous, std::string_view word,
                       std::string_view next);

// Whether a window of a sentence opens or ends with a word the number readers would take
// into a number it is no part of: an article alone or before a number it does not count
// ("un doce por ciento", but "un millón"), the joiner before a number ("un libro y dos
// lápices") or at the end ("doce y"), or a zero beside the joiner ("zero et cent"); the
// words after an opening comma count. Words are separated by single spaces, as the
// sentence scanner joins a window.
bool strays_into_number(const SpokenNumberRules& rules, std::string_view window);

// Whether a window holds the joiner between two number words it does not join: two
// numbers side by side ("deux et cent soixante-douze" is 2 and 172, no 272).
bool joiner_parts_numbers(const SpokenNumberRules& rules, std::string_view window);

// The reader's number for a lower-case `text` after an optional sign word and a space
// ("menos cinco" is "-5"), in plain digits; nothing when the reader gives none.
std::optional<std::string> signed_number(std::string_view text, std::span<const std::string_view> signs,
                                         std::optional<Int128> (*reader)(std::string_view words));

}  // namespace verbalith::itn
