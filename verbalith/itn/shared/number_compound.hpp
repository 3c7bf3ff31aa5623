// A written compound that opens with a number ("32-Bit-Installation", "16-bits") is
// read aloud with the number in words and the rest as written
// ("zweiunddreissig-Bit-Installation", "dieciseis-bits"); written back, the number is
// digits again and the rest of the compound stays as it was.
//
// Pure function; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/itn/shared/spoken_number_rules.hpp"

namespace verbalith::itn {

// `readNumber` is the language's cardinal tagger; only an answer in digits counts, so
// the words a language keeps as words (zero to nine) stay words in a compound too.
// "32-Bit-Installation" for a window whose number words run into a hyphen and a word
// ("zweiunddreissig-Bit-Installation", "treinta y dos-bit"); nothing for any other
// window, nor for one whose word after the hyphen is a number (a range) or whose
// number has capitals ("ELF-Datei" is no eleven) or opens with the sentence's article.
std::optional<std::string> read_number_compound(std::string_view window, const SpokenNumberRules& rules,
                                                std::optional<std::string> (*readNumber)(std::string_view));

}  // namespace verbalith::itn
