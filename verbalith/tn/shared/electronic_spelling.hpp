// Spelling of e-mail and web addresses character by character, shared by the
// written-to-spoken electronic taggers of the languages other than English with their
// own words: letters as themselves in lower case, digits as digit words, a few symbols
// as words. A character without a word is reported (nothing comes back), so a tagger
// declines instead of dropping part of an address.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn {

struct ElectronicWords {
    std::string_view dot;  // with its spaces: " punto "
    std::string_view dash;
    std::string_view slash;
    std::string_view colon;
    std::string_view underscore;
    std::string_view tilde;
    const DigitWords& digits;
};

// One piece without dots: the words joined by single spaces ("" for "").
std::optional<std::string> spell_electronic(std::string_view text, const ElectronicWords& words);

// Pieces split at every "." (empty ones included), joined by the dot word.
std::optional<std::string> spell_domain(std::string_view text, const ElectronicWords& words);

// A trimmed span that is an e-mail address (split at its first "@", both parts
// non-empty, `at` between them) or a web address beginning with "https://", "http://"
// (spelled with the language's words, "h t t p s" then colon and slashes) or "www.",
// spelled; nothing for anything else. With `httpStartsAddress`, a span of seven bytes
// or more that begins with "http" in any case is an address too, spelled whole
// ("httpx.c1").
std::optional<std::string> read_address(std::string_view span, const ElectronicWords& words, std::string_view at = " at ",
                                        bool httpStartsAddress = false);

// The sentence read piece by piece around the web addresses that `read_address` declines
// for a character without a word, a "?" among them ("…/search?q=hindi"): they stay as
// written, as the grammar route keeps them, where the scanner would cut them at the "?"
// and spell the part before it. Brackets and quotes around one and the sentence's mark after
// it are the sentence's. A sentence without "http" or "www." is read whole.
std::string read_around_unspelled_addresses(std::string_view sentence, const ElectronicWords& words,
                                            const std::function<std::string(std::string_view)>& read);

}  // namespace verbalith::tn
