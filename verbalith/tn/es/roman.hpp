// Spanish roman numerals after a name, a part of a work or "siglo", read as a Spanish
// speaker does: "Carlos V" is "Carlos quinto", "Isabel II" "Isabel segunda", "Parte II"
// "Parte segunda" (ordinals to ten), "Juan XXIII" "Juan veintitres" and "siglo XXI"
// "siglo veintiuno" (cardinals). Only the letters I, V and X (1 to 39): "vitamina C" or
// "Tipo D" are no numbers, and after a verb the letters name a value ("Utilice IV").
#pragma once

#include <optional>
#include <vector>
#include <string>
#include <string_view>

namespace verbalith::tn::es::roman {

// 1 to 39 of a roman numeral in its usual form ("XIV"); nothing for anything else.
std::optional<int> roman_value(std::string_view text);

// The usual spelling of 1 to 39 ("XIV").
std::string roman_numeral(int value);

// The names said with a feminine ordinal ("Isabel", "Juana").
const std::vector<std::string_view>& feminine_names();
bool is_feminine_name(std::string_view name);

// The kings' and popes' names that a numeral of one letter follows ("Alfonso X");
// after other words "I", "V" and "X" are letters ("Eje X"). Feminine names and the parts
// of a work take one too ("Volumen I").
const std::vector<std::string_view>& ruler_names();

// The parts of a work that a numeral counts, of either gender ("Capítulo", "Parte").
const std::vector<std::string_view>& part_nouns(bool feminine);

// The capitalised words that start a sentence and are no name ("La", "En"), and
// "System" of "System V".
const std::vector<std::string_view>& function_words();

// Endings of nouns that a roman numeral after them never makes a name ("Posición X").
const std::vector<std::string_view>& noun_endings();

// The words of a numeral after a name: ordinals to ten, cardinals above.
std::string after_name(int value, bool feminine);

// "siglo" or "siglos" in any case of its first letter.
bool is_century_word(std::string_view word);

// The span "Name R", "siglo R" or "siglos R y R".
std::optional<std::string> parse(std::string_view span);

}  // namespace verbalith::tn::es::roman
