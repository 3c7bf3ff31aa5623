// The written-to-spoken chains of every language, tried on a span or a sentence's
// window. The entry points reach the languages only through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "verbalith/core/chains.hpp"
#include "verbalith/core/sentence_scanner.hpp"

namespace verbalith {

// English TN chain of a whole span (trimmed first); nothing when no tagger answers.
std::optional<std::string> try_en_tn_taggers(std::string_view span);

// English TN window chain: result and rank, or nothing (also for an empty span).
std::optional<RankedResult> tn_parse_span(std::string_view span);

// True for the codes with a TN chain of their own: "de", "es", "fr", "zh", "hi", "ja".
bool has_tn_chain(std::string_view code);

// That language's TN chain on the span as given; nothing when no tagger answers.
std::optional<RankedResult> try_tn_lang_taggers(std::string_view code, std::string_view span);

}  // namespace verbalith
