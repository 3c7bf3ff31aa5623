#include "verbalith/itn/en/spoken_text.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/itn/en/cardinal.hpp"

namespace verbalith::itn::en {

std::optional<std::int64_t> words_to_int64(std::string_view text) {
    const std::optional<Int128> value = cardinal::words_to_number(text);
    if (!value || *value < INT64_MIN || *value > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

bool holdsScaleFrom(std::string_view number, std::string_view scale) {
    static constexpr std::string_view scales[] = {"thousand", "million", "billion", "trillion"};
    const auto rank = [](std::string_view word) {
        for (std::size_t i = 0; i < std::size(scales); ++i) {
            if (scales[i] == word) return static_cast<int>(i);
        }
        return -1;
    };
    const int limit = rank(scale);
    bool holds = false;
    forEachWord(number, [&](std::string_view word) { holds = holds || (limit >= 0 && rank(word) >= limit); });
    return holds;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view stripAll(std::string_view text, std::string_view suffix) {
    while (!suffix.empty() && endsWith(text, suffix)) text.remove_suffix(suffix.size());
    return text;
}

std::optional<std::string> asWritten(std::string_view trimmedSpan, const std::string& lowered, std::size_t begin,
                                     std::size_t end) {
    if (trimmedSpan.size() != lowered.size() || end > trimmedSpan.size() || begin > end) return std::nullopt;
    return std::string(trimmedSpan.substr(begin, end - begin));
}

}  // namespace verbalith::itn::en
