#include "verbalith/itn/shared/spoken_table.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"

namespace verbalith::itn {

std::optional<std::string> whole_span_lookup(std::string_view span, const SpokenTable& table) {
    return lowered_lookup(lowercase(span), table);
}

std::optional<std::string> lowered_lookup(std::string_view lowered, const SpokenTable& table) {
    const std::string_view key = trim(lowered);
    for (const auto& [spoken, written] : table) {
        if (key == spoken) return std::string(written);
    }
    return std::nullopt;
}

std::optional<std::string> phrase_lookup_in_sentence(std::string_view span, const SpokenTable& table) {
    std::string_view text = trim(span);
    if (!text.ends_with('.')) return whole_span_lookup(text, table);
    text.remove_suffix(1);
    std::optional<std::string> written = whole_span_lookup(text, table);
    if (!written || !written->ends_with('.')) return std::nullopt;
    return written;
}

std::optional<std::string> phrase_lookup_in_sentence(std::string_view span, std::string_view lowered, const SpokenTable& table) {
    if (trim(span).ends_with('.')) return phrase_lookup_in_sentence(span, table);
    return lowered_lookup(lowered, table);
}

bool is_noun_after(const SpokenTable& table, std::span<const std::string_view> determiners, std::string_view previous,
                   std::string_view word) {
    if (std::find(determiners.begin(), determiners.end(), previous) == determiners.end()) return false;
    return std::any_of(table.begin(), table.end(), [word](const auto& entry) { return entry.first == word; });
}

bool is_number_conversion(std::string_view word) {
    return word.size() >= 2 && word.front() == '%' && std::string_view("diufge").find(word.back()) != std::string_view::npos;
}

}  // namespace verbalith::itn
