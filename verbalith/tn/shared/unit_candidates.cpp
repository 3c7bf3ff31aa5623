#include "verbalith/tn/shared/unit_candidates.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn {

bool accepts_unit_key(std::string_view span, std::string_view key) {
    if (key.empty() || !span.ends_with(key)) return false;
    if (span.size() == key.size()) return true;
    const char before = span[span.size() - key.size() - 1];
    const bool oneLetter = key.size() == 1 && ((key[0] >= 'a' && key[0] <= 'z') || (key[0] >= 'A' && key[0] <= 'Z'));
    if (oneLetter && !unit_glues_to_digits(key)) return before == ' ';
    return before == ' ' || (before >= '0' && before <= '9');
}

std::optional<UnitNumber> read_unit_number(std::string_view number) {
    number = trim(number);
    const bool negative = number.starts_with('-');
    if (negative) number = trim(number.substr(1));
    // Spaces group digits; any other sign or a letter is not part of a number.
    std::string kept;
    for (const char c : number) {
        if ((c >= '0' && c <= '9') || c == ',' || c == '.') {
            kept.push_back(c);
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    if (kept.empty()) return std::nullopt;
    const std::string_view digits = kept;
    const std::size_t point = digits.find(digits.find(',') != std::string_view::npos ? ',' : '.');
    if (point == std::string_view::npos) {
        const std::optional<std::int64_t> value = parse_int64_digits(digits);
        if (!value) return std::nullopt;
        return UnitNumber{negative, *value, std::nullopt};
    }
    const std::optional<std::int64_t> value =
        point == 0 ? std::optional<std::int64_t>(0) : parse_int64_digits(digits.substr(0, point));
    if (!value) return std::nullopt;
    return UnitNumber{negative, *value, std::string(digits.substr(point + 1))};
}

}  // namespace verbalith::tn
