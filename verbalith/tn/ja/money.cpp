#include "verbalith/tn/ja/money.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/ja/decimal.hpp"
#include "verbalith/tn/ja/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::ja::money {

namespace {

constexpr Currency yenAfter{"\xE5\x86\x86", true, "en", ""};  // 円
constexpr Currency prefixed[] = {
    {"\xC2\xA5", false, "en", ""},
    {"$", false, "doru", "sento"},
    {"\xE2\x82\xAC", false, "yuuro", "sento"},
    {"\xC2\xA3", false, "pondo", "pensu"},
};

bool isPlainAmount(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return isAsciiDigit(c) || c == ' ' || c == ',' || c == '.'; });
}

// "¥5man", "$1.5 man": the number before the scale word, its words and the scale.
std::optional<std::string> scaledReading(std::string_view number, std::string_view scale, const Currency& currency) {
    const std::size_t point = number.find('.') != std::string_view::npos ? number.find('.') : number.find(',');
    std::string out;
    if (point == std::string_view::npos) {
        const std::optional<std::int64_t> value = readable_value(digits_only(number));
        if (!value) return std::nullopt;
        out = number_to_words(*value);
    } else {
        const std::optional<std::int64_t> integer = readable_value(number.substr(0, point));
        const std::string_view fraction = number.substr(point + 1);
        // Every fraction digit is spoken; a second separator or a space there would be lost.
        if (!integer || fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
        out = number_to_words(*integer) + " ten " + spell_digits(fraction);
    }
    return out + " " + std::string(scale) + " " + std::string(currency.unit);
}

}  // namespace

std::string format_currency(std::int64_t amount, std::int64_t subunits, const Currency& currency) {
    const std::string unit(currency.unit);
    if (currency.subunit.empty() || subunits == 0) {
        return (amount == 0 ? std::string("zero") : number_to_words(amount)) + " " + unit;
    }
    const std::string cents = number_to_words(subunits) + " " + std::string(currency.subunit);
    if (amount == 0) return cents;
    return number_to_words(amount) + " " + unit + " " + cents;
}

std::optional<std::string> parse_amount(std::string_view text, const Currency& currency) {
    // A comma after the digits goes on with the text ("$1, $2"): it is no part of the amount.
    if (text.empty() || !isPlainAmount(text) || text.back() == ',') return std::nullopt;
    const bool period = text.find('.') != std::string_view::npos;
    const char separator = period ? '.' : ',';
    const std::size_t count = static_cast<std::size_t>(std::count(text.begin(), text.end(), separator));
    // Yen has no subunit: "," only groups there, and a decimal part cannot be spoken.
    const bool grouping = count == 0 || count >= 2 || (currency.subunit.empty() && !period);
    if (grouping) {
        const std::string digits = digits_only(text);
        if (digits.empty()) return std::nullopt;
        const std::optional<std::int64_t> value = readable_value(digits);
        if (!value) return std::nullopt;
        return format_currency(*value, 0, currency);
    }
    if (currency.subunit.empty()) return std::nullopt;
    const std::size_t point = text.find(separator);
    const std::string whole = digits_only(text.substr(0, point));
    const std::optional<std::int64_t> amount = whole.empty() ? std::optional<std::int64_t>(0) : readable_value(whole);
    if (!amount) return std::nullopt;
    // One digit is tens of subunits ("1.5" is fifty); a third digit would be cut.
    const std::string_view subunitText = trim(text.substr(point + 1));
    if (subunitText.size() > 2 || !isAsciiDigits(subunitText)) return std::nullopt;
    // A sign before a bare point is a shell prompt ("$ ./a.out"), no amount of zero.
    if (whole.empty() && subunitText.empty()) return std::nullopt;
    std::int64_t subunits = 0;
    if (subunitText.size() == 1) subunits = 10 * (subunitText[0] - '0');
    if (subunitText.size() == 2) subunits = 10 * (subunitText[0] - '0') + (subunitText[1] - '0');
    return format_currency(*amount, subunits, currency);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (trimmed.size() >= 3 && trimmed.ends_with(yenAfter.symbol)) {
        const std::string_view amount = trim(trimmed.substr(0, trimmed.size() - yenAfter.symbol.size()));
        if (std::optional<std::string> out = parse_amount(amount, yenAfter)) return out;
    }
    const Currency* currency = nullptr;
    for (const Currency& candidate : prefixed) {
        if (trimmed.starts_with(candidate.symbol)) currency = &candidate;
    }
    if (!currency) return std::nullopt;
    const std::string_view rest = trim(trimmed.substr(currency->symbol.size()));
    if (rest.empty()) return std::nullopt;
    for (const std::string_view scale : decimal::scale_words()) {
        if (!rest.ends_with(scale)) continue;
        const std::string_view number = trim_end(rest.substr(0, rest.size() - scale.size()));
        if (!number.empty() && isPlainAmount(number)) return scaledReading(number, scale, *currency);
        break;
    }
    return parse_amount(rest, *currency);
}

}  // namespace verbalith::tn::ja::money
