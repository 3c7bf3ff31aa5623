// The library's entry points, both directions: written to spoken ("tn_") and spoken
// to written (the rest), whole span or sentence, English or by language code.
// Codes are compared byte for byte with "en", "de", "es", "fr", "hi", "ja", "zh";
// anything else is served in English. Every entry point is a pure function of its
// arguments, its tables and the custom rules, and any thread may call it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "verbalith/core/default_max_span.hpp"

namespace verbalith {

struct NormalizeOptions {
    std::optional<std::size_t> max_span_tokens;  // absent: 16
    bool aviation_numbers = false;               // digit-by-digit numbers read as digit strings
    bool keep_second_as_word = false;            // a lone "second" is not "2nd"
};

std::string normalize(std::string_view text);
std::string normalize_with_options(std::string_view text, const NormalizeOptions& options);
std::string normalize_with_lang(std::string_view text, std::string_view code);

std::string normalize_sentence(std::string_view text);
std::string normalize_sentence_with_options(std::string_view text, const NormalizeOptions& options);
// The English sentence scanner with a longest window (0 is read as 1) and both flags.
std::string normalize_sentence_inner(std::string_view text, std::size_t max_span, bool aviation_numbers,
                                     bool keep_second_as_word);
std::string normalize_sentence_lang(std::string_view text, std::string_view code);
std::string normalize_sentence_with_max_span_lang(std::string_view text, std::string_view code,
                                                  std::size_t max_span);

std::string tn_normalize(std::string_view text);
std::string tn_normalize_lang(std::string_view text, std::string_view code);
std::string tn_normalize_lang_hi(std::string_view text);
std::string tn_normalize_lang_ja(std::string_view text);

std::string tn_normalize_sentence(std::string_view text);
std::string tn_normalize_sentence_with_max_span(std::string_view text, std::size_t max_span);
std::string tn_normalize_sentence_lang(std::string_view text, std::string_view code);
std::string tn_normalize_sentence_with_max_span_lang(std::string_view text, std::string_view code,
                                                     std::size_t max_span);

}  // namespace verbalith
