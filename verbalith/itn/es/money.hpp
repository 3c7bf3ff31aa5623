// Spanish spoken-to-written money: "cinco euros con veinte céntimos" is "€5,20",
// "cinco dólares y diez dólares" "$5 y $10", "dos punto cinco millones de euros"
// "€2.5 millones", "veinte centavos" "$0,20". A count of 100 or more is no subunit: a
// form that would write it after the comma is not used and the next one is tried.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::es::money {

std::optional<std::string> parse_con_amount(std::string_view text);
std::optional<std::string> parse_simple(std::string_view text);
std::optional<std::string> parse_cents_only(std::string_view text);
std::optional<std::string> parse_subunit_only(std::string_view text);

// Also reads "dolares" and "centimos" as said without their accents.
std::optional<std::string> parse(std::string_view span);
// `parse` reading only the names spelled with their accents: for a text that
// `holds_plain_names` says has none of the others, which spares the searches per span.
std::optional<std::string> parse_with_accents(std::string_view span);
bool holds_plain_names(std::string_view text);

// `parse` for a window of a sentence, where a currency word written with a capital
// is a name ("en mil cuatrocientos noventa y dos Colón llegó").
std::optional<std::string> parse_in_sentence(std::string_view span);
std::optional<std::string> parse_in_sentence_with_accents(std::string_view span);

// "un colón" and "un peso" before a word that describes them ("un colón irritable", "un
// colón con pólipos", "un peso del punto", "un peso de cero") are the organ and the weight:
// the words are kept in one run, which no tagger reads as money. So is "un colón" closing
// its phrase after a noun and "de" ("la biopsia de un colón"), unless the noun is one of a
// sum ("una moneda de un colón"). At the end of a sentence ("pagué un colón"), before a
// number ("un colón con cincuenta") and after a verb of paying ("cuesta un peso por kilo")
// it stays the currency.
void keep_currency_nouns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

}  // namespace verbalith::itn::es::money
