// German spoken-to-written ordinals of ten and more: "der einundzwanzigste" is "der
// 21.", "zwölfter" "12.". The ordinals below ten are claimed as words ("erste" stays
// "erste"), and dative forms ("am zwanzigsten") are left alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace verbalith::itn::de::ordinal {

std::optional<std::string> parse(std::string_view span);
// `parse` of a span and its lower-cased copy, which a chain makes once for all its taggers.
std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered);

// `parse` for a window of a sentence, which keeps the article as written ("Am
// zwölften" stays, "Der einundzwanzigste" is "Der 21.").
std::optional<std::string> parse_in_sentence(std::string_view span);
std::optional<std::string> parse_in_sentence_lowered(std::string_view span, std::string_view lowered);

}  // namespace verbalith::itn::de::ordinal
