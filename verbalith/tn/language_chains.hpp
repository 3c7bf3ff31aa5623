// The written-to-spoken chains of every language, tried on a span or a sentence's
// window. The entry points reach the languages only through here.
#pragma once

#include <functional>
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

// What the entry points need of a language: its chain on a whole span (trimmed) and on
// a sentence's window, how its scanner reads a full stop after a number, and the
// readings that need the words around: over the whole text before its sentences are
// cut, or around the pieces of each sentence, which `read` reads.
struct TnLanguage {
    using PieceReader = std::function<std::string(std::string_view piece)>;
    std::string_view code;  // whose abbreviations close a sentence
    std::optional<std::string> (*wholeSpan)(std::string_view trimmed);
    std::optional<RankedResult> (*window)(std::string_view window);
    ScannerKind scanner;
    std::string (*beforeSentences)(std::string_view text);                        // nullptr: none
    std::string (*aroundPieces)(std::string_view sentence, const PieceReader& read);  // nullptr: one piece
};

// The language of "de", "es", "fr", "zh", "hi" or "ja"; English for "en" and any other
// code.
const TnLanguage& tn_language(std::string_view code);

// A text read sentence by sentence in the language, windows of at most `max_span`
// pretokens: the sentence route.
std::string tn_read_sentences(const TnLanguage& language, std::string_view text, std::size_t max_span);

}  // namespace verbalith
