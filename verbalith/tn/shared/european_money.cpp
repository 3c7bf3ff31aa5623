#include "verbalith/tn/shared/european_money.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"

namespace verbalith::tn {

namespace {

bool isAmountText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '.'; });
}

// The decimal separator candidate: "," when the text has one, else "."; 0 for none.
char separatorOf(std::string_view text) {
    if (text.find(',') != std::string_view::npos) return ',';
    if (text.find('.') != std::string_view::npos) return '.';
    return 0;
}

bool groupsDigits(std::string_view text, char separator) {
    return std::count(text.begin(), text.end(), separator) >= 2;
}

// Digits of a text whose separators group them; nothing when a lone separator of the
// other kind stands among grouping commas ("1,000,000.50").
std::optional<std::int64_t> groupedValue(std::string_view text, char separator) {
    if (separator == ',' && text.find('.') != std::string_view::npos) return std::nullopt;
    return parse_int64_digits(digits_only(text));
}

// "1.000.000 millionen" is one million millions; "2,5 millionen" has the fraction
// read digit by digit.
std::optional<std::string> speakScaled(std::string_view number, const MoneyStyle& style) {
    const char separator = separatorOf(number);
    if (separator == 0 || groupsDigits(number, separator)) {
        const std::optional<std::int64_t> value = groupedValue(number, separator);
        if (!value) return std::nullopt;
        return style.speak(*value);
    }
    const std::size_t split = number.find(separator);
    const std::optional<std::int64_t> integer = parse_int64_digits(number.substr(0, split));
    const std::string fraction = spell_digits_with(number.substr(split + 1), style.digits);
    if (!integer || fraction.empty()) return std::nullopt;
    return style.speak(*integer) + std::string(style.point) + fraction;
}

const Currency* leadingCurrency(std::string_view& text, const MoneyStyle& style) {
    const std::pair<std::string_view, const Currency*> symbols[] = {
        {"$", &style.dollar}, {"\xE2\x82\xAC", &style.euro}, {"\xC2\xA3", &style.pound}, {"\xC2\xA5", &style.yen}};
    for (const auto& [symbol, currency] : symbols) {
        if (!text.starts_with(symbol)) continue;
        text.remove_prefix(symbol.size());
        return currency;
    }
    return nullptr;
}

}  // namespace

std::optional<MoneyAmount> read_money_amount(std::string_view amount) {
    if (!isAmountText(amount) || digits_only(amount).empty()) return std::nullopt;
    const char separator = separatorOf(amount);
    if (separator == 0 || groupsDigits(amount, separator)) {
        const std::optional<std::int64_t> units = groupedValue(amount, separator);
        if (!units) return std::nullopt;
        return MoneyAmount{*units, 0};
    }
    const std::size_t split = amount.find(separator);
    const std::string unitDigits = digits_only(amount.substr(0, split));
    MoneyAmount out;
    if (!unitDigits.empty()) {
        const std::optional<std::int64_t> units = parse_int64_digits(unitDigits);
        if (!units) return std::nullopt;
        out.units = *units;
    }
    const std::string_view cents = trim(amount.substr(split + 1));
    if (cents.empty()) return out;
    if (cents.size() > 2 || !isAsciiDigits(cents)) return std::nullopt;
    out.cents = cents.size() == 1 ? 10 * (cents[0] - '0') : 10 * (cents[0] - '0') + (cents[1] - '0');
    return out;
}

std::optional<std::string> read_amount_with(std::string_view amount, const Currency& currency, const MoneyStyle& style) {
    const std::optional<MoneyAmount> read = read_money_amount(amount);
    if (!read) return std::nullopt;
    return style.format(read->units, read->cents, currency);
}

std::optional<std::string> read_money(std::string_view span, const MoneyStyle& style) {
    std::string_view text = trim(span);
    if (text.empty()) return std::nullopt;
    for (const std::string_view euro : {std::string_view("\xE2\x82\xAC"), std::string_view("EUR")}) {
        if (text.size() < 3 || !text.ends_with(euro)) continue;
        if (auto spoken = read_amount_with(trim(text.substr(0, text.size() - euro.size())), style.euro, style)) return spoken;
    }
    const Currency* currency = leadingCurrency(text, style);
    if (!currency) return std::nullopt;
    const std::string_view rest = trim(text);
    if (rest.empty()) return std::nullopt;
    for (const std::string_view word : *style.scaleWords) {
        if (!rest.ends_with(word)) continue;
        const std::string_view number = trim_end(rest.substr(0, rest.size() - word.size()));
        if (number.empty() || !isAmountText(number)) continue;
        const std::optional<std::string> spoken = speakScaled(number, style);
        if (!spoken) return std::nullopt;
        return *spoken + " " + std::string(word) + std::string(style.ofWord) + std::string(currency->majorPlural);
    }
    return read_amount_with(rest, *currency, style);
}

}  // namespace verbalith::tn
