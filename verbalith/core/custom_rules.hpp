// The process-wide custom rules of spoken-to-written normalization: fixed
// replacements (spoken key, written form) that the embedding program teaches.
// Every ITN chain asks them first; written-to-spoken normalization never does.
//
// Thread rules: one reader-writer lock guards the list; each operation holds it for
// its own duration only, so a rule changed during a sentence applies to the windows
// looked up after the change.
//
//     custom_rules::add_rule("Gonna", "going to");
//     custom_rules::parse("  GONNA  ");   // "going to"
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace verbalith::custom_rules {

// The key is the spoken form lower-cased and not trimmed; an existing key keeps its
// place and takes the new written form.
void add_rule(std::string_view spoken, std::string_view written);

// Removes every rule whose key equals the lower-cased argument; true when one went.
bool remove_rule(std::string_view spoken);

void clear_rules();

std::size_t rule_count();

// The written form of the first rule whose key equals the span lower-cased, then
// trimmed; a key stored with white space at an end therefore never matches.
std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::custom_rules
