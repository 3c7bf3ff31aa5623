// The conversions of printf and scanf formats (%s, %d, %5.2f, %ld, %'d) said as programmers say
// them: "percent" and the conversion's letters, its width and precision as a number between
// (percent five point two f). Their flags are not said. The rest as it was; a text without "%"
// is returned untouched. Shared by the English front ends. Pure; any thread.
//
//   EnglishFormatSpecifiers::spell("Use %s and %ld.");  // "Use percent s and percent l d."
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct EnglishFormatSpecifiers {
    static std::string spell(std::string_view text);
};

}  // namespace kestrune::tts
