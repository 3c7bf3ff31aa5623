// English spoken-to-written e-mail and web addresses: "first dot last at alpha dot
// beta" is "first.last@alpha.beta", "h t t p s colon slash slash alpha dot beta" is
// "https://alpha.beta", "w w w dot alpha dot org" is "www.alpha.org". Letter case
// follows the caller, but for the capitals the written-to-spoken side gives an ending,
// a scheme, a brand or a file's extension ("example dot DE" is example.de).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn::en::electronic {

// The spoken words of a host or path, written; a stop word or a word it cannot write
// ends the conversion and the remaining words follow unchanged. After "slash" the path
// writes "underscore" and "tilde" as their marks.
std::string parse_domain_part_with_case(std::string_view text);

std::optional<std::string> parse(std::string_view span);

// The address of a window of a sentence, only when the window holds nothing else:
// neither end is a spoken symbol, a word of two or more letters is followed only by a
// symbol, a digit or the end (a word after it would be glued into the address), and
// the written form keeps no space.
std::optional<std::string> parse_whole_address(std::string_view span);

// A web address of a sentence ("h t t p s colon slash slash ..."), from its scheme or
// "www" to its last label or closing slash, as one run: a long one is read whole, past
// the longest window, and its numbers are no numbers of their own.
void join_web_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs);

// "the guide@docs.example.org": a noun a determiner opens, before "at" and a host, is
// prose's, which no address's user part is ("mail root at ..."): its "at" is written
// as the word again. Not before a word that names the address ("the
// package@packages.qa.debian.org email address" is one).
std::string split_nouns_before_hosts(std::string written);

// "nobody at NOWHERE": the other side says the host of one label of an address in
// capitals, which a word in small letters before "at" takes as its user part again
// ("nobody@nowhere"), after a mark or a small word ("sent to", "is"). A short word in
// capitals stays prose's acronym ("a talk at FISL"), a noun of prose before "at" its
// own ("free inodes at ENOSPC"), and in a text with other words in capitals the word
// is one of them.
std::string join_one_label_addresses(std::string written);

// The reading of such a run; nothing for any other.
std::optional<std::string> parse_web_address(std::string_view span);

}  // namespace verbalith::itn::en::electronic
