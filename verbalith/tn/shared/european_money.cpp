#include "verbalith/tn/shared/european_money.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/european_number.hpp"

namespace verbalith::tn {

namespace {

bool isAmountText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == ' ' || c == ',' || c == '.'; });
}

// A whole number's value; an empty integer part (",50") is 0.
std::optional<std::int64_t> unitsOf(const EuropeanNumber& number) {
    if (number.integer.empty()) return 0;
    return parse_int64_digits(number.integer);
}

// "1.000.000 millionen" is one million millions; "2,5 millionen" has the fraction
// read digit by digit.
std::optional<std::string> speakScaled(std::string_view number, const MoneyStyle& style) {
    const std::optional<EuropeanNumber> read = read_european_number(number);
    if (!read || read->negative || read->integer.empty()) return std::nullopt;
    const std::optional<std::int64_t> integer = parse_int64_digits(read->integer);
    if (!integer) return std::nullopt;
    if (!read->fraction) return style.speak(*integer);
    return style.speak(*integer) + std::string(style.point) + spell_digits_with(*read->fraction, style.digits);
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
    amount = trim(amount);
    // Cents have two digits: "$1,250" groups its digits with the comma.
    const std::size_t comma = amount.find(',');
    if (comma >= 1 && comma <= 3 && amount.size() == comma + 4 && amount.front() != '0' &&
        isAsciiDigits(amount.substr(0, comma)) && isAsciiDigits(amount.substr(comma + 1))) {
        return MoneyAmount{*parse_int64_digits(digits_only(amount)), 0};
    }
    const std::optional<EuropeanNumber> read = read_european_number(amount);
    if (!read || read->negative) return std::nullopt;
    const std::optional<std::int64_t> units = unitsOf(*read);
    if (!units) return std::nullopt;
    MoneyAmount out{*units, 0};
    if (read->fraction) {
        const std::string& cents = *read->fraction;
        if (cents.size() > 2) return std::nullopt;
        out.cents = cents.size() == 1 ? 10 * (cents[0] - '0') : 10 * (cents[0] - '0') + (cents[1] - '0');
    }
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
