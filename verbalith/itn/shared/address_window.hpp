// An e-mail or web address inside a spoken sentence: the address taggers join the
// words they are given, so a window of a sentence is read as an address only when it
// holds nothing else ("my email is john dot smith at ..." would become one word).
//
// Pure functions; any thread.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace verbalith::itn {

// A language's words for an address, lower-case.
struct AddressWords {
    std::span<const std::string_view> symbols;  // spoken marks: "dot", "at", "slash"
    std::span<const std::string_view> ats;      // those that stand for "@"
    bool (*isLetter)(std::string_view word);    // a letter said alone: "w", "be"
    bool (*isDigit)(std::string_view word);     // a digit said alone: "five", "null"
};

// The tagger's address for the window when the window holds nothing but the address:
// neither end is a spoken mark, a word that spells nothing is followed only by a mark,
// a digit or the end and does not follow a lone first letter ("a"), "@" is said at most
// once, and the written form keeps no space.
std::optional<std::string> lone_address(std::string_view window, const AddressWords& words,
                                        std::optional<std::string> (*parse)(std::string_view span));

}  // namespace verbalith::itn
