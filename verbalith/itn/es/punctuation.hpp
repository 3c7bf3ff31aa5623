// Spanish spoken punctuation marks: "punto y coma" is ";", "signo de interrogación" "?".
// Only a span that is exactly one spoken name is written as its mark.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

#include "verbalith/itn/shared/spoken_table.hpp"

namespace verbalith::itn::es::punctuation {

// In the order the names are tried; built once on first use.
const SpokenTable& PUNCTUATION();

std::optional<std::string> parse(std::string_view span);

// True when `word` names a mark but, after `previous` ("un punto", "el guión"), is the
// everyday noun. Both lower-cased.
bool is_noun_after(std::string_view previous, std::string_view word);

// True when `word` names a mark but, before `next` ("coma flotante", "punto de
// vista"), is the noun of a compound. Both lower-cased.
bool is_noun_before(std::string_view word, std::string_view next);

// The mark names that are everyday words first: a mark only
// before a number ("two plus two"). Lower-case.
std::span<const std::string_view> everyday_words();

// The words between a mark's name said twice in a set phrase ("punto por punto", "punto a
// punto"): each name there is the noun. Lower-case.
std::span<const std::string_view> set_phrase_joiners();

// "un punto y coma", "los dos puntos", "puntos y coma": a name of more than one word after
// a determiner, "punto y coma" said in the plural, and any name glossed by its mark in
// brackets ("coma (,)") is the noun whole, and no word of it a mark of its own.
void keep_phrase_nouns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "recta por dos puntos", "dos puntos dados", "y un punto", "Borrar punto", "Puntos → Punto",
// "(punto)": names of marks that the words around make nouns the look at one neighbour misses.
void keep_counted_points(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, bool (*isNumberWord)(std::string_view));

}  // namespace verbalith::itn::es::punctuation
