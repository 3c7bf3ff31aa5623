#include "verbalith/core/words.hpp"

#include <algorithm>

#include "platform/unicode/words.hpp"

namespace verbalith {

std::vector<std::string_view> splitWords(std::string_view text) { return platform::unicode::splitWords(text); }

std::optional<std::string_view> asciiFirstWord(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) return std::nullopt;
        if (byte == ' ' || (byte >= 0x09 && byte <= 0x0D)) return at == 0 ? std::nullopt : std::optional(text.substr(0, at));
    }
    return text.empty() ? std::nullopt : std::optional(text);
}

std::vector<std::string_view> splitAtSpaces(std::string_view text) {
    return splitAt(text, ' ');
}

std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return parts;
        at = end + 1;
    }
}

std::string joinWords(std::span<const std::string_view> words) {
    std::string out;
    for (const std::string_view word : words) {
        if (!out.empty()) out += ' ';
        out += word;
    }
    return out;
}

std::string joinWords(std::span<const std::string_view> words, std::size_t first, std::size_t last) {
    last = std::min(last, words.size());
    if (first >= last) return {};
    return joinWords(words.subspan(first, last - first));
}

}  // namespace verbalith
