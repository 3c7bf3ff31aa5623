// Signs the English readers after drop or misread, written as they read them right: an amount of
// euros with the sign after it or a decimal comma (362,27€, 1.250,75 €, €12,50) as the sign before
// an English number (€362.27, €1250.75, €12.50), and an amount beside a currency's code (EUR
// 2,254.54, 40 USD) with that currency's sign before it (€2254.54, $40); a score's octave marks in Italian (8va: ottava);
// the keyboard's modifier signs as the keys' names (⇧F5: Shift F5); and a spreadsheet formula's
// leading "=" as "equals", its function's name a word where it is one (=SUM(A1:A10): equals sum
// (A1:A10)); a rate's unit written alone (in km/h: in kilometers per hour); and "w/" and "w/o"
// as "with" and "without" (coffee w/ milk). The rest as it
// was. Shared by the English front ends. Pure; any thread.
//
//   EnglishWrittenSigns::say("It costs 362,27€.");  // "It costs €362.27."
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct EnglishWrittenSigns {
    static std::string say(std::string_view text);
    // Only "w/" and "w/o", for a front end that reads the other signs itself.
    static std::string withAndWithout(std::string text);
};

}  // namespace kestrune::tts
