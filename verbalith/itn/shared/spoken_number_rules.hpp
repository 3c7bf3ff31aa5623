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
    // An article ("un", "a") is the number one before a scale word it counts ("un
    // millón", "a hundred"); with `articleInsideNumber`, also after a number word or the
    // joiner ("treinta y un"). Anywhere else it is the sentence's article.
    std::span<const std::string_view> articles = {};
    bool (*countsScale)(std::string_view article, std::string_view next) = nullptr;
    bool articleInsideNumber = false;
    // The language's own verdict on a word, or nothing to apply the rules above (the
    // English pronoun "one", "oh" and "double" inside digit strings).
    std::optional<bool> (*ownRule)(std::string_view previous, std::string_view word, std::string_view next) = nullptr;
};

// Whether `word` belongs to a number spoken in several words, between `previous` and
// `next` (all lower-case; a missing neighbour is empty).
bool belongs_to_number(const SpokenNumberRules& rules, std::string_view previous, std::string_view word,
                       std::string_view next);

// The reader's number for a lower-case `text` after an optional sign word and a space
// ("menos cinco" is "-5"), in plain digits; nothing when the reader gives none.
std::optional<std::string> signed_number(std::string_view text, std::span<const std::string_view> signs,
                                         std::optional<Int128> (*reader)(std::string_view words));

}  // namespace verbalith::itn
