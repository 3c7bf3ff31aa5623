#include "verbalith/tn/hi/money.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/hi/decimal.hpp"
#include "verbalith/tn/hi/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::hi::money {

namespace {

constexpr CurrencyWords rupee{"rupaya", "rupaye", "paisa", "paise"};
constexpr CurrencyWords dollar{"dollar", "dollar", "cent", "cents"};
constexpr CurrencyWords euro{"euro", "euro", "cent", "cents"};
constexpr CurrencyWords pound{"pound", "pound", "penny", "pence"};
constexpr CurrencyWords yen{"yen", "yen", "sen", "sen"};

constexpr std::string_view rupeeSign = "\xE2\x82\xB9";
constexpr std::string_view euroSign = "\xE2\x82\xAC";

struct Written {
    std::string_view text;
    const CurrencyWords* currency;
};
// Tried in this order; "Rs" may be followed by a ".".
constexpr Written prefixes[] = {{rupeeSign, &rupee},     {"Rs", &rupee},          {"$", &dollar},
                                {euroSign, &euro},       {"\xC2\xA3", &pound},    {"\xC2\xA5", &yen}};
constexpr Written suffixes[] = {{rupeeSign, &rupee}, {"INR", &rupee}, {euroSign, &euro}, {"EUR", &euro}};

// Digits and the characters that only group them.
bool isPlainAmount(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return isAsciiDigit(c) || c == ' ' || c == ',' || c == '.'; });
}

std::string words(std::int64_t n, std::string_view name) {
    return number_to_words(n) + " " + std::string(name);
}

// "₹2 crore", "₹1.5 lakh": the scale word decides, the plural name follows.
std::optional<std::string> scaledReading(std::string_view number, std::string_view scale,
                                         const CurrencyWords& currency) {
    std::string out;
    if (const std::size_t point = number.find('.'); point != std::string_view::npos) {
        const std::optional<std::int64_t> integer = parse_int64_digits(number.substr(0, point));
        const std::string_view fraction = number.substr(point + 1);
        // Every digit after the point is spoken, so anything else there would be lost.
        if (!integer || fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
        out = number_to_words(*integer) + " dashmlav " + spell_digits(fraction);
    } else {
        const std::optional<std::int64_t> value = parse_int64_digits(digits_only(number));
        if (!value) return std::nullopt;
        out = number_to_words(*value);
    }
    return out + " " + std::string(scale) + " " + std::string(currency.major_plural);
}

std::optional<std::string> prefixCurrency(std::string_view span) {
    for (const Written& prefix : prefixes) {
        if (!span.starts_with(prefix.text)) continue;
        std::string_view rest = span.substr(prefix.text.size());
        if (prefix.text == "Rs" && rest.starts_with('.')) rest.remove_prefix(1);
        const std::string_view amount = trim(rest);
        if (amount.empty()) return std::nullopt;
        for (const std::string_view scale : decimal::scale_words()) {
            if (!amount.ends_with(scale)) continue;
            const std::string_view number = trim_end(amount.substr(0, amount.size() - scale.size()));
            if (number.empty() || !isPlainAmount(number)) continue;
            return scaledReading(number, scale, *prefix.currency);
        }
        if (!isPlainAmount(amount)) return std::nullopt;
        return parse_amount(amount, *prefix.currency);
    }
    return std::nullopt;
}

}  // namespace

std::string format_currency(std::int64_t major, std::int64_t minor, const CurrencyWords& currency) {
    const std::string_view majorName = major == 1 ? currency.major_singular : currency.major_plural;
    const std::string_view minorName = minor == 1 ? currency.minor_singular : currency.minor_plural;
    if (major != 0 && minor != 0) return words(major, majorName) + " aur " + words(minor, minorName);
    if (major != 0) return words(major, majorName);
    if (minor != 0) return words(minor, minorName);
    return "shunya " + std::string(currency.major_plural);
}

std::optional<std::string> parse_amount(std::string_view amount, const CurrencyWords& currency) {
    if (!isPlainAmount(amount)) return std::nullopt;
    const std::string digits = digits_only(amount);
    if (digits.empty()) return std::nullopt;
    const std::size_t point = amount.find('.');
    if (point == std::string_view::npos || amount.find('.', point + 1) != std::string_view::npos) {
        const std::optional<std::int64_t> value = parse_int64_digits(digits);
        if (!value) return std::nullopt;
        return format_currency(*value, 0, currency);
    }
    const std::string whole = digits_only(amount.substr(0, point));
    const std::optional<std::int64_t> major = whole.empty() ? std::optional<std::int64_t>(0) : parse_int64_digits(whole);
    if (!major) return std::nullopt;
    // One digit is tens of sub-units ("1.5" is 50 paise); a third digit would be cut.
    const std::string_view subunits = trim(amount.substr(point + 1));
    if (subunits.size() > 2 || !isAsciiDigits(subunits)) return std::nullopt;
    std::int64_t minor = 0;
    if (subunits.size() == 1) minor = 10 * (subunits[0] - '0');
    if (subunits.size() == 2) minor = 10 * (subunits[0] - '0') + (subunits[1] - '0');
    return format_currency(*major, minor, currency);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (trimmed.size() >= 3) {
        for (const Written& suffix : suffixes) {
            if (!trimmed.ends_with(suffix.text)) continue;
            if (std::optional<std::string> out =
                    parse_amount(trim(trimmed.substr(0, trimmed.size() - suffix.text.size())), *suffix.currency)) {
                return out;
            }
            break;
        }
    }
    return prefixCurrency(trimmed);
}

}  // namespace verbalith::tn::hi::money
