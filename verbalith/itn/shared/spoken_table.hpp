// An ordered table of spoken forms and what they are written as, looked up by the
// whole span: lower-cased, trimmed, then compared with each spoken form in order.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace verbalith::itn {

using SpokenTable = std::vector<std::pair<std::string_view, std::string_view>>;

std::optional<std::string> whole_span_lookup(std::string_view span, const SpokenTable& table);
// `whole_span_lookup` of a span already lower-cased.
std::optional<std::string> lowered_lookup(std::string_view lowered, const SpokenTable& table);

// `whole_span_lookup` for a window of a sentence, which may end with the sentence's full
// stop ("und so weiter."): a written form that ends with a full stop ("usw.") takes it
// over rather than standing before a second one.
std::optional<std::string> phrase_lookup_in_sentence(std::string_view span, const SpokenTable& table);
// The same with the span's lower-cased copy at hand.
std::optional<std::string> phrase_lookup_in_sentence(std::string_view span, std::string_view lowered, const SpokenTable& table);

// Whether `word` is a one-word spoken form of `table` that, after one of `determiners`
// ("a period", "ein Punkt", "el guión"), is the everyday noun. Both lower-case.
bool is_noun_after(const SpokenTable& table, std::span<const std::string_view> determiners, std::string_view previous,
                   std::string_view word);

// Whether the word is a printf conversion of a number ("%d", "%ld", "%.2f"): it counts
// the name after it ("%ld point supprimé"); "%s" may stand for a whole clause.
bool is_number_conversion(std::string_view word);

}  // namespace verbalith::itn
