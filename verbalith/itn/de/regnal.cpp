#include "verbalith/itn/de/regnal.hpp"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/de/cardinal.hpp"
#include "verbalith/itn/de/ordinal.hpp"
#include "verbalith/tn/de/sentence_context.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"

namespace verbalith::itn::de {

namespace {

constexpr std::string_view firstNine[] = {"erste", "zweite", "dritte", "vierte", "f\xC3\xBCnfte",
                                          "sechste", "siebte", "achte", "neunte"};

// The value of an ordinal word in the nominative ("fuenfte") or the dative and
// accusative ("fuenften"), or of "16." as the ordinal reader writes it.
std::optional<int> ordinalValue(std::string_view word) {
    if (word.size() > 1 && word.back() == '.') {
        const std::string_view digits = word.substr(0, word.size() - 1);
        if (digits.find_first_not_of("0123456789") != std::string_view::npos || digits.size() > 4) return std::nullopt;
        return std::stoi(std::string(digits));
    }
    std::string nominative = cardinal::with_umlauts(lowercase(word));
    if (nominative.ends_with("ten")) nominative.pop_back();
    if (!nominative.ends_with("te")) return std::nullopt;
    if (const auto* found = std::find(std::begin(firstNine), std::end(firstNine), nominative); found != std::end(firstNine))
        return static_cast<int>(found - std::begin(firstNine)) + 1;
    const std::optional<std::string> written = ordinal::parse(nominative);
    if (!written || written->size() < 2 || written->back() != '.') return std::nullopt;
    return ordinalValue(*written);
}

// Whether a ruler's name stands before "der", "die", "dem" or "den".
bool namesARuler(std::string_view text) {
    for (std::size_t at = text.find(" d"); at != std::string_view::npos; at = text.find(" d", at + 2)) {
        const std::string_view article = text.substr(at + 1, 3);
        if (article != "der" && article != "die" && article != "dem" && article != "den") continue;
        if (at == 0) continue;
        const std::size_t begin = text.rfind(' ', at - 1);
        const std::size_t from = begin == std::string_view::npos ? 0 : begin + 1;
        if (at > from && tn::de::is_regnal_name(text.substr(from, at - from))) return true;
    }
    return false;
}

}  // namespace

std::string write_regnal_numerals(std::string text) {
    // Asked of every sentence: most name no ruler before an article.
    if (!namesARuler(text)) return text;
    const std::vector<std::string_view> words = splitAtSpaces(text);
    std::string out;
    for (std::size_t i = 0; i < words.size();) {
        if (i > 0) out += ' ';
        if (i + 2 < words.size() && tn::de::is_regnal_name(words[i])) {
            const bool feminine = tn::de::is_feminine_regnal_name(words[i]);
            const std::string_view article = words[i + 1];
            const bool fits = article == "der" || article == "den" || article == "dem" || (feminine && article == "die");
            // The ordinal and the marks after it; its own full stop is the numeral's.
            std::string_view ordinal = words[i + 2], trail;
            const std::size_t marks = ordinal.find_first_of(",;:!?)");
            if (marks != std::string_view::npos) {
                trail = ordinal.substr(marks);
                ordinal = ordinal.substr(0, marks);
            }
            const bool digits = !ordinal.empty() && ordinal[0] >= '0' && ordinal[0] <= '9';
            if (!digits && ordinal.ends_with('.')) ordinal.remove_suffix(1);
            const std::optional<int> value = fits ? ordinalValue(ordinal) : std::nullopt;
            if (value && *value >= 1 && *value <= 3999) {
                out += std::string(words[i]) + " " + tn::roman_numeral(*value) + "." + std::string(trail);
                i += 3;
                continue;
            }
        }
        out += words[i];
        ++i;
    }
    return out;
}

}  // namespace verbalith::itn::de
