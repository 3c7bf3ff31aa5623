// French spoken punctuation marks: "point d'interrogation" is "?", "guillemet ouvrant" "«".
// Only a span that is exactly one spoken name is written as its mark.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/itn/shared/spoken_table.hpp"

namespace verbalith::itn::fr::punctuation {

// In the order the names are tried; built once on first use.
const SpokenTable& PUNCTUATION();

std::optional<std::string> parse(std::string_view span);

// True when `word` names a mark but, after `previous` ("un point", "la virgule"), is the
// everyday noun. Both lower-cased.
bool is_noun_after(std::string_view previous, std::string_view word);

// True when `word` names a mark but, before `next` ("virgule flottante", "point de
// vue"), is the noun of a compound. Both lower-cased.
bool is_noun_before(std::string_view word, std::string_view next);

// "West Point", "Rocky Point": "Point" in its capital after a word in capitals is part of
// a place's name; the two go into one run, which keeps both words. So does "deux points"
// before a mark ("définis par deux points, chaque"): points counted, no colon.
void keep_named_points(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// The mark names that are everyday words first ("plus tard", "ça m'est égal"): a mark only
// before a number ("two plus two"). Lower-case.
std::span<const std::string_view> everyday_words();

// "une droite et un point": after "et" the number reader takes "un" for a number ("vingt
// et un"), but before a mark's name it is the article; the name joins its run, which
// keeps both words.
void keep_article_after_and(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// The conjunctions after which a mark's name is the noun ("foyer et point", "espace ou
// virgule"). Lower-case.
std::span<const std::string_view> conjunctions();

// The words between a mark's name said twice in a set phrase ("point par point", "point à point"): each
// name there is the noun. Lower-case.
std::span<const std::string_view> set_phrase_joiners();

}  // namespace verbalith::itn::fr::punctuation
