// A count of one before a German noun is read "ein" ("1 Zwiebel", "1 Kind"), as the
// money and measure readers say it, and not the number's own name "eins"; "eine" before a
// noun whose ending makes it feminine ("1 Stunde", "1 Datei") and before a scale word.
//
// Pure; any thread.
#pragma once

#include <string>
#include <string_view>

namespace verbalith::tn::de {

// The text with each word "1" that counts the noun after it written "ein" ("eine"). A "1" after
// a noun or an abbreviation numbers it ("Platz 1 Deutschlands", "Nr. 1 Hit") and stays;
// so does one before "Uhr", which the clock reader takes.
std::string one_before_noun(std::string_view text);

}  // namespace verbalith::tn::de
