// E-mail and web addresses (also written with AT and DOT for their signs), ZIP codes after a state and equations said as Verbalith's readers
// say them ("a at b dot org", "TX seven eight seven zero one", "x squared minus four equals
// zero", a lone term's power: "a squared"), and a note's sharp, flat or natural (C#, B♭: "C sharp", "B flat"); the rest as it was. An equation holds a digit, or has
// only single letters for its terms and spaces around "=" (a + b = c; not the setting a=b). Shared by the
// front ends that read English text (Kokoro, StyleTTS2, LuxTts). Pure; any thread.
//
//   EnglishAddressesAndEquations::spell("x² - 4 = 0");  // "x squared minus four equals zero"
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct EnglishAddressesAndEquations {
    static std::string spell(std::string_view text);
};

}  // namespace kestrune::tts
