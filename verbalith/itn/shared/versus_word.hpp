// "vs." as the Chinese and Japanese written-to-spoken sides say it, in Latin letters
// between the two things set against each other ("%1 dui %2", "A tai B"), written back.
// The word stands alone between two that are no Latin words of its language: "dui" in
// pinyin or "tai" in romaji beside other such words is left as it is.
#pragma once

#include <string>
#include <string_view>

#include "verbalith/tn/shared/electronic_spelling.hpp"

namespace verbalith::itn {

// Takes the text to hand it back untouched, as nearly every text is, without a copy.
std::string write_versus_word(std::string text, std::string_view word);

// The spelled addresses of the text and then its spoken "vs." written back: the text itself
// when it holds neither, as nearly every text does, or the rewritten text, kept in `store`.
// An empty `versus`: the caller knows the text says none.
std::string_view write_addresses_and_versus(std::string_view text, std::string& store, const tn::ElectronicWords& words,
                                            std::string_view at, std::string_view versus);

}  // namespace verbalith::itn
