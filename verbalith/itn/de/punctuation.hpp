// German spoken punctuation marks: "fragezeichen" is "?", "gedankenstrich" "—".
// Only a span that is exactly one spoken name is written as its mark.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

#include "verbalith/itn/shared/spoken_table.hpp"

namespace verbalith::itn::de::punctuation {

// In the order the names are tried; built once on first use.
const SpokenTable& PUNCTUATION();

std::optional<std::string> parse(std::string_view span);

// True when `word` names a mark but, after `previous` ("ein Punkt", "das Komma"), is the
// everyday noun. Both lower-cased.
bool is_noun_after(std::string_view previous, std::string_view word);

// True when `word` names a mark but is the noun of an attribute between it and a
// determiner ("einen prägnanten Punkt", "den zuletzt gesetzten Punkt", "den am weitesten
// entfernten Punkt"): `attribute` its words as written, lower-case, the last inflected
// and those before it adverbs; `determiner` and `word` lower-cased.
bool is_noun_after_attribute(std::string_view determiner, std::span<const std::string_view> attribute, std::string_view word);

// A mark's name before a word that places it ("Anführungszeichen links", "Komma oben") is
// the noun: each goes into one run with its place, which keeps both words.
void keep_placed_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// A mark's name after an inflected adjective that opens a title or a sentence
// ("Beweglicher Punkt", "Überflüssiges Komma") is the noun it qualifies: both go into one
// run, which keeps both words. No dictated sentence is such an adjective alone.
void keep_titled_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// The conjunctions after which a mark's name is the noun ("Mittelpunkt & Punkt",
// "Tabulator oder Komma", "Zeichen wie Doppelpunkt"): no mark is dictated right after
// one, which wants its second member. Lower-case.
std::span<const std::string_view> conjunctions();

// The mark names that are everyday words first: a mark only
// before a number ("two plus two"). Lower-case.
std::span<const std::string_view> everyday_words();

// The words between a mark's name said twice in a set phrase ("Punkt für Punkt"): each
// name there is the noun. Lower-case.
std::span<const std::string_view> set_phrase_joiners();

}  // namespace verbalith::itn::de::punctuation
