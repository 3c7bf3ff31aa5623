// An e-mail or web address inside a spoken sentence: the address taggers join the
// words they are given, so a window of a sentence is read as an address only when it
// holds nothing else ("my email is john dot smith at ..." would become one word).
//
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "verbalith/core/default_max_span.hpp"
#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith::itn {

// A character spelled in several words ("doble ve" is "w", "dos puntos" ":").
struct SpelledGroup {
    std::string_view words;    // lower-case, one space between
    std::string_view written;  // one character
};

// A word of one ASCII letter: a letter said alone ("w"); a lone mark (",") is none.
bool is_lone_letter(std::string_view word);

// The number of words of `group` that stand in `words` from `at` on, or 0.
std::size_t spelled_group_length(const SpelledGroup& group, std::span<const std::string_view> words, std::size_t at);

// A language's words for an address, lower-case.
struct AddressWords {
    std::span<const std::string_view> symbols;  // spoken marks: "dot", "at", "slash"
    std::span<const std::string_view> ats;      // those that stand for "@"
    bool (*isLetter)(std::string_view word);    // a letter said alone: "w", "be"
    bool (*isDigit)(std::string_view word);     // a digit said alone: "five", "null"
    std::span<const std::string_view> letterWords = {};  // letters that are words of a sentence too: "a"
    std::span<const SpelledGroup> groups = {};
    std::span<const std::string_view> neverOpening = {};  // words of a sentence that open no address: Spanish "a"
    std::span<const std::string_view> neverClosing = {};  // nor close one: German "eine", the next words' article
    // Country endings of the domains its speakers say ("de", "at"); where given, a host
    // said without "@", or with an "@" word that is also a word of a sentence ("at"),
    // must end in one of them or in a generic ending ("com", "org"), or be all digits.
    std::span<const std::string_view> countryEndings = {};
    std::span<const std::string_view> atsAlsoWords = {};
    // Words that close a company's name right before a mark ("acme corp dot com" is
    // "acmecorp.com"): a word that spells nothing may stand before one of them.
    std::span<const std::string_view> companyWords = {};
    // The words for "/": one or two of them may close a window that already holds a path,
    // as the closing "/" of "https://sourceware.org/bugzilla/".
    std::span<const std::string_view> slashes = {};
};

// Where a digit follows letters in the ending of an address without a path ("gnome.org2"
// from "dot o r g" said before "two thousand ..."): the number is the sentence's, so the
// address ends there. npos when it does not.
std::size_t digits_after_host_ending(std::string_view address);

// Whether a written address has real parts: a host of two labels or more that ends in
// one of `countryEndings` or a generic ending, or whose labels are all digits ("192.168.0.1"),
// or a host of one label between a scheme and a path or port ("http://localhost/"), after a
// local part when it holds "@" and before a port after ":" and a path after "/".
bool has_address_parts(std::string_view address, std::span<const std::string_view> countryEndings);

// The tagger's address for the window when the window holds nothing but the address:
// neither end is a spoken mark (but a path's closing slash), a word that spells nothing is followed only by a mark,
// a digit, the end or a company word before a mark, a letter that is also a word ("a") does not open the window
// before a word that spells nothing, a word that opens no address (Spanish "a") does
// not open it at all, "@" is said at most once, the written form keeps no space and,
// where the language gives its endings, has real address parts ("denn ein punkt ist" is
// no address "denn1.ist").
std::optional<std::string> lone_address(std::string_view window, const AddressWords& words,
                                        std::optional<std::string> (*parse)(std::string_view span));

// An address spelled in more words than a window holds ("a n n a punkt b e r g at p o s
// t punkt d e") becomes one run of its own, the longest stretch of its words from its
// first that `parseWhole` reads as an address, so the scanner reads it whole and not
// cut in two addresses. A stretch that fits in a window is left to the windows.
void join_long_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const AddressWords& words,
                         std::optional<std::string> (*parseWhole)(std::string_view span), std::size_t windowLength);

// A language's addresses in a sentence, made of its words and its tagger: the address
// of a window that holds nothing else (see lone_address) and the runs of addresses
// spelled in more words than a window holds (see join_long_addresses).
template <const AddressWords& (*Words)(), std::optional<std::string> (*Parse)(std::string_view span)>
struct SentenceAddresses {
    static std::optional<std::string> parse_whole_address(std::string_view span) { return lone_address(span, Words(), Parse); }
    static void join_long_addresses(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
        itn::join_long_addresses(pretokens, runs, Words(), &parse_whole_address, defaultMaxSpanTokens);
    }
};

}  // namespace verbalith::itn
