// French spoken-to-written ordinals: "vingt et unième" is "21ᵉ", "premières" "1ʳᵉˢ",
// "dix-neuvième siècle" "XIXᵉ siècle" (centuries up to 3999, beyond which Roman
// numerals have no standard form, are declined).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"
#include "verbalith/itn/fr/seconds_of_time.hpp"

namespace verbalith::itn::fr::ordinal {

// The words before "ième" back as cardinal words: "dix-neuv" is "dix neuf".
std::optional<std::string> reconstruct_cardinal(std::string_view text);

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// `parse` for the windows of a sentence, where a "premier" or "second" form after other
// words is ranked by them, not numbered with them: "les deux premières" are the first
// two, never "2ʳᵉˢ".
std::optional<std::string> parse_in_sentence(std::string_view span);
std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view lowered);

// A "premier" or "second" form after what counts the things it ranks (a number word, a
// printf conversion, a name in capitals) goes into one run with it, which keeps both
// words: "les deux premières lignes", "un second bouton", "les NUM premières lignes".
void keep_counted_firsts(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "Seconde majeure", "une seconde augmentée": a "seconde" before an interval's quality is
// the interval, a noun; it goes into one run with the quality, which keeps both words.
void keep_interval_seconds(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// The French words a sentence keeps out of the taggers' reach: `keep_interval_seconds`,
// `keep_seconds_of_time`, then `keep_counted_firsts`.
void keep_words_of_their_own(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::fr::ordinal
