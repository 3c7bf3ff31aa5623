// The conversions of printf and scanf formats (%s, %d, %5.2f, %ld, %'d) said as programmers say
// them: "percent" and the conversion's letters, its width and precision as a number between
// (percent five point two f). Their flags are not said. The rest as it was; a text without "%"
// is returned untouched. Shared by the English front ends. Pure; any thread.
//
// A field taken by name (%(count)d) is said with its name between, words apart (percent count d);
// Verbalith's grammar keeps such a field as written, so it may be said after the grammar.
//
//   EnglishFormatSpecifiers::spell("Use %s and %ld.");  // "Use percent s and percent l d."
//   EnglishFormatSpecifiers::spellNamedFields("By %(first_name)s");  // "By percent first name s"
//
// A report template's placeholder between hashes (#V1S#), which Verbalith keeps as written too, is
// said with its hashes, its letters and its numbers in words (hash V one S hash). A numbered
// placeholder (%1, or %one as the grammar leaves it; %1$s) is said with its sign, as the
// conversions are (percent one, percent one s): alone its number ran into the noun after it.
#pragma once

#include <string>
#include <string_view>

namespace kestrune::tts {

struct EnglishFormatSpecifiers {
    static std::string spell(std::string_view text);
    static std::string spellNamedFields(std::string_view text);
    static std::string spellNumberedPlaceholders(std::string_view text);
    static std::string spellPlaceholders(std::string_view text);
};

}  // namespace kestrune::tts
