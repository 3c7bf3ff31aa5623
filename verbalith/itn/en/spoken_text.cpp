#include "verbalith/itn/en/spoken_text.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/number_words.hpp"

namespace verbalith::itn::en {

std::optional<std::int64_t> words_to_int64(std::string_view text) {
    const std::optional<Int128> value = cardinal::words_to_number(text);
    if (!value || *value < INT64_MIN || *value > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

bool holdsScaleFrom(std::string_view number, std::string_view scale) {
    const int limit = writtenScalePower(scale);
    bool holds = false;
    forEachWord(number, [&](std::string_view word) { holds = holds || (limit > 0 && writtenScalePower(word) >= limit); });
    return holds;
}

int writtenScalePower(std::string_view word) {
    const int power = thousands_power(word);
    return power <= largestWrittenScalePower ? power : 0;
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
