// The spoken name of the full stop ("Punkt", "point") where the text uses it as the
// noun it also is.
#pragma once

#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/itn/shared/spoken_number_rules.hpp"
#include "verbalith/itn/shared/spoken_table.hpp"

namespace verbalith::itn {

// Claims `name` (lower-case) with the word after it where it is the noun: with a mark
// written right after it ("the end point.", "Punkt, Komma"), or before a word in small
// letters or a bracket in a text whose writer opens sentences with a capital
// ("Gewählten Punkt löschen", "the origin point (anchor)"), as the sentence after a
// dictated full stop opens with one. Where nouns take a capital, only the capitalised
// name is the noun. A number word between two numbers, or a run already claimed, leaves
// it to the readers ("drei Punkt fünf", addresses).
void keep_stop_name_as_word(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, std::string_view name,
                            bool nounsCapitalised, const SpokenNumberRules& numbers);

// A mark's name right after one of `conjunctions` (lower-case: "und", "&", "ou") is a
// noun, the second member the conjunction wants ("Mittelpunkt & Punkt", "foyer et point
// d'interrogation"), and so is a name after a comma that follows a name kept as a noun
// ("wie Komma, Semikolon"): each is claimed whole with the word or comma before it.
void keep_names_after_conjunctions(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const SpokenTable& names,
                                   std::span<const std::string_view> conjunctions);

}  // namespace verbalith::itn
