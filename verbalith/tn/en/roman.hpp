// English written-to-spoken roman numerals after a word: a word that numbers things takes
// the cardinal ("Chapter IV" is "Chapter four", "World War II" "World War two"), a name
// that kings, queens and popes carry, or a given name, takes "the" and the ordinal ("Henry
// VIII" is "Henry the eighth"), another capitalised word the cardinal of a numeral of two letters or more
// ("Apollo XI" is "Apollo eleven"). Numerals in their usual form only (XIV, not XIIII).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::tn::en::roman {

// "Word NUMERAL" as one span.
std::optional<std::string> parse(std::string_view span);

// The spoken numeral after `word` ("the eighth" after "Henry"), or none. `open` is false
// when a word in lower case follows the numeral: a lone "I" there is the pronoun ("Henry I
// know").
std::optional<std::string> read_after(std::string_view word, std::string_view numeral, bool open = true);

// A word that numbers what follows it ("Chapter", "War", "Psalm"), as written: with a capital,
// or in lower case only "chapter" and "volume" ("the book I read" keeps its pronoun).
bool is_numbering_word(std::string_view word);

// A name that kings, queens and popes carry with a numeral ("Henry", "Haakon"), or a
// given name, which a family passes on with one ("Sam II" is "Sam the second").
bool is_regnal_name(std::string_view word);

}  // namespace verbalith::tn::en::roman
