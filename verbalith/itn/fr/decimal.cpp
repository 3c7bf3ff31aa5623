#include "verbalith/itn/fr/decimal.hpp"

#include <utility>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"

namespace verbalith::itn::fr::decimal {

namespace {

constexpr std::pair<std::string_view, char> digits[] = {
    {"zero", '0'}, {"z\xC3\xA9ro", '0'}, {"un", '1'},  {"une", '1'},  {"deux", '2'}, {"trois", '3'},
    {"quatre", '4'}, {"cinq", '5'},      {"six", '6'}, {"sept", '7'}, {"huit", '8'}, {"neuf", '9'},
};
// The scale words a number is said before ("deux virgule cinq millions").
constexpr Int128 leastScale = 1000;
constexpr Int128 mostScale = leastScale * leastScale * leastScale * leastScale * leastScale * leastScale;

// "1234" is "1 234"; from the right for integers, from the left for fractions.
std::string grouped(const std::string& digitsText, bool fromRight) {
    if (digitsText.size() < 4) return digitsText;
    std::string out;
    for (std::size_t i = 0; i < digitsText.size(); ++i) {
        const std::size_t position = fromRight ? digitsText.size() - i : i;
        if (i > 0 && position % 3 == 0) out += ' ';
        out += digitsText[i];
    }
    return out;
}

std::optional<char> digitOf(std::string_view word) {
    for (const auto& [written, digit] : digits)
        if (word == written) return digit;
    return std::nullopt;
}

// "zéro un": an integer part said digit by digit after a leading zero ("01,31"),
// written with its zeros; nothing for any other words.
std::optional<std::string> zero_led_digits(std::string_view words) {
    if (!words.starts_with("zero ") && !words.starts_with("z\xC3\xA9ro ")) return std::nullopt;
    std::string out;
    bool failed = false;
    forEachWord(words, [&](std::string_view word) {
        const std::optional<char> digit = failed ? std::nullopt : digitOf(word);
        if (digit) out.push_back(*digit);
        failed = !digit;
    });
    if (failed) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::int64_t> parse_integer_part(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    const std::string lower = lowercase(text);
    if (lower == "zero" || lower == "z\xC3\xA9ro") return 0;
    const std::optional<Int128> value = cardinal::words_to_number(lower);
    if (!value || *value > INT64_MAX || *value < INT64_MIN) return std::nullopt;
    return static_cast<std::int64_t>(*value);
}

std::optional<std::string> parse_virgule_decimal(std::string_view text) {
    std::string sign;
    if (text.substr(0, 6) == "moins ") {
        sign = "-";
        text.remove_prefix(6);
    }
    std::string_view integerWords, fractionWords;
    if (text.substr(0, 8) == "virgule ") {
        fractionWords = text.substr(8);
    } else {
        const std::size_t at = text.find(" virgule ");
        if (at == std::string_view::npos) return std::nullopt;
        integerWords = text.substr(0, at);
        fractionWords = text.substr(at + 9);
    }
    std::string integer;
    if (const std::optional<std::string> zeros = zero_led_digits(trim(integerWords))) {
        integer = *zeros;
    } else if (!trim(integerWords).empty()) {
        const std::optional<std::int64_t> n = parse_integer_part(integerWords);
        if (!n) return std::nullopt;
        const std::uint64_t magnitude = *n < 0 ? 0 - static_cast<std::uint64_t>(*n) : static_cast<std::uint64_t>(*n);
        integer = (*n < 0 ? "-" : "") + grouped(std::to_string(magnitude), true);
    }
    std::string fraction;
    bool failed = false;
    forEachWord(fractionWords, [&](std::string_view word) {
        if (failed) return;
        if (const std::optional<char> digit = digitOf(word)) {
            fraction.push_back(*digit);
            return;
        }
        const std::optional<Int128> value = cardinal::words_to_number(word);
        if (!value || *value < 0) {
            failed = true;
            return;
        }
        fraction += decimalString(*value);
    });
    if (failed || fraction.empty()) return std::nullopt;
    return sign + integer + "," + grouped(fraction, false);
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view span, std::string_view lowered) {
    const std::string_view trimmed = trim(span);
    const std::string_view lower = trim(lowered);
    if (const std::optional<std::string_view> found = ending_scale(cardinal::scale_words(), lower, leastScale, mostScale);
        found && lower.size() == trimmed.size()) {
        // The scale word as written: its bytes line up only when lower-casing kept the length.
        const std::string_view scale = *found;
        const std::string_view numberWords = trim(std::string_view(lower).substr(0, lower.size() - scale.size()));
        const std::string written(trimmed.substr(trimmed.size() - scale.size()));
        if (numberWords.find(" virgule ") != std::string_view::npos || numberWords.find("virgule ") != std::string_view::npos) {
            if (const std::optional<std::string> d = parse_virgule_decimal(numberWords)) return *d + " " + written;
        } else if (const std::optional<std::int64_t> n = parse_integer_part(numberWords)) {
            // "un million deux cent mille": a count as large as the scale closes a longer
            // number, which the cardinal reader writes whole.
            if (*n < cardinal::SCALES().at(scale)) return std::to_string(*n) + " " + written;
            return std::nullopt;
        }
    }
    return parse_virgule_decimal(lower);
}

}  // namespace verbalith::itn::fr::decimal
