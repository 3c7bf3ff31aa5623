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

// What the entry points need of a language other than English: its chain on a whole
// span (trimmed) and on a sentence's window, how its scanner reads a full stop after a
// number, and the readings made over the whole text before its sentences are cut.
struct TnLanguage {
    std::string_view code;  // whose abbreviations close a sentence
    std::optional<std::string> (*wholeSpan)(std::string_view trimmed);
    std::optional<RankedResult> (*window)(std::string_view window);
    ScannerKind scanner;
    std::string (*beforeSentences)(std::string_view text);  // nullptr: none
};

// The language of "de", "es", "fr", "zh", "hi" or "ja"; nullptr for English and any
// other code, which are read in English.
const TnLanguage* tn_language(std::string_view code);

}  // namespace verbalith
