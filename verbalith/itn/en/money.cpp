#include "verbalith/itn/en/money.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/decimal.hpp"
#include "verbalith/itn/en/number_words.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/en/spoken_text.hpp"

namespace verbalith::itn::en::money {

namespace {

std::string twoDigits(std::int64_t cents) {
    return (cents < 10 ? "0" : "") + std::to_string(cents);
}

// "<whole> point <digits>" with both parts read, as "whole.digits".
std::optional<std::string> pointAmount(std::string_view number) {
    const std::size_t point = number.find(" point ");
    if (point == std::string_view::npos || number.find(" point ", point + 1) != std::string_view::npos) return std::nullopt;
    const std::optional<std::int64_t> whole = words_to_int64(number.substr(0, point));
    const std::optional<std::string> fraction = decimal::parse_decimal_digits(number.substr(point + 7));
    if (!whole || !fraction) return std::nullopt;
    return std::to_string(*whole) + "." + *fraction;
}

// Cents below 100: larger counts would change the amount once written after the point.
std::optional<std::int64_t> cents(std::string_view words) {
    const std::optional<std::int64_t> value = words_to_int64(words);
    if (!value || *value < 0 || *value > 99) return std::nullopt;
    return value;
}

std::optional<std::string> scaledForeign(const std::string& text) {
    struct Currency {
        const char* name;
        const char* sign;
    };
    for (const Currency currency : {Currency{"won", "\xE2\x82\xA9"}, Currency{"yen", "\xC2\xA5"}, Currency{"yuan", ""}}) {
        // Most spans name no currency: no suffix is built for them.
        if (!endsWith(text, currency.name)) continue;
        for (int power = largestWrittenScalePower; power > 1; --power) {
            const std::string_view scale = short_scale_word(power);
            const std::string suffix = " " + std::string(scale) + " " + currency.name;
            if (!endsWith(text, suffix)) continue;
            const std::string_view number = stripAll(text, suffix);
            if (holdsScaleFrom(number, scale)) return std::nullopt;
            if (std::string_view(currency.name) == "yuan") {
                if (number.find(" point ") != std::string_view::npos) {
                    const std::optional<std::string> amount = pointAmount(number);
                    if (!amount) return std::nullopt;
                    return *amount + " " + std::string(scale) + " yuan";
                }
                const std::optional<std::int64_t> n = words_to_int64(number);
                if (!n) return std::nullopt;
                return std::to_string(*n) + " " + std::string(scale) + " yuan";
            }
            const std::optional<std::int64_t> n = words_to_int64(number);
            if (!n) return std::nullopt;
            return std::string(currency.sign) + std::to_string(*n) + " " + std::string(scale);
        }
    }
    return std::nullopt;
}

std::optional<std::string> scaledDollars(std::string_view trimmed, const std::string& text) {
    if (!endsWith(text, " dollars")) return std::nullopt;
    for (int power = largestWrittenScalePower; power > 1; --power) {
        const std::string_view scale = short_scale_word(power);
        const std::string suffix = " " + std::string(scale) + " dollars";
        if (!endsWith(text, suffix)) continue;
        const std::size_t numberEnd = text.size() - suffix.size();
        const std::optional<std::string> written = asWritten(trimmed, text, numberEnd + 1, numberEnd + 1 + scale.size());
        if (!written) return std::nullopt;
        const std::string_view number = std::string_view(text).substr(0, numberEnd);
        if (holdsScaleFrom(number, scale)) return std::nullopt;
        if (number.find(" point ") != std::string_view::npos) {
            const std::optional<std::string> amount = pointAmount(number);
            if (!amount) return std::nullopt;
            return "$" + *amount + " " + *written;
        }
        const std::optional<std::int64_t> n = words_to_int64(number);
        if (!n) return std::nullopt;
        return "$" + std::to_string(*n) + " " + *written;
    }
    return std::nullopt;
}

std::optional<std::string> decimalDollars(const std::string& text) {
    if (!endsWith(text, " dollars")) return std::nullopt;
    if (text.find(" point ") != std::string::npos) {
        const std::string_view body = stripAll(text, " dollars");
        const std::size_t point = body.find(" point ");
        if (point == std::string_view::npos) return std::nullopt;
        const std::string_view whole = body.substr(0, point);
        const std::optional<std::string> fraction = decimal::parse_decimal_digits(body.substr(point + 7));
        if (!fraction) return std::nullopt;
        if (whole.empty()) return "$." + *fraction;
        const std::optional<std::int64_t> n = words_to_int64(whole);
        if (!n) return std::nullopt;
        return "$" + std::to_string(*n) + "." + *fraction;
    }
    if (startsWith(text, "point ") && text.size() >= 14) {
        const std::optional<std::string> fraction =
            decimal::parse_decimal_digits(std::string_view(text).substr(6, text.size() - 6 - 8));
        if (fraction) return "$." + *fraction;
    }
    return std::nullopt;
}

// Dollars and cents, with a connector ("five dollars and five cents") or without
// ("five dollars fifty"); nothing sends the tagger on to whole dollars.
std::optional<std::string> dollarsAndCents(const std::string& text) {
    for (const std::string_view connector : {" united states dollars and ", " dollar and ", " dollars and "}) {
        const std::size_t at = text.find(connector);
        if (at == std::string::npos) continue;
        const std::string_view remainder = std::string_view(text).substr(at + connector.size());
        if (!endsWith(remainder, " cents") && !endsWith(remainder, " cent")) continue;
        const std::optional<std::int64_t> dollars = parse_money_number(std::string_view(text).substr(0, at));
        const std::optional<std::int64_t> centCount = cents(stripAll(stripAll(remainder, " cents"), " cent"));
        if (!dollars || !centCount) return std::nullopt;
        return "$" + std::to_string(*dollars) + "." + twoDigits(*centCount);
    }
    const std::size_t at = text.find(" dollars ");
    if (at == std::string::npos) return std::nullopt;
    const std::optional<std::int64_t> dollars = parse_money_number(std::string_view(text).substr(0, at));
    const std::string_view remainder = std::string_view(text).substr(at + 9);
    const bool centWord = endsWith(remainder, " cents");
    const std::optional<std::int64_t> centCount = cents(centWord ? stripAll(remainder, " cents") : remainder);
    if (!dollars || !centCount || (!centWord && *centCount < 1)) return std::nullopt;
    return "$" + std::to_string(*dollars) + "." + twoDigits(*centCount);
}

}  // namespace

std::optional<std::int64_t> parse_money_number(std::string_view text) {
    std::vector<std::string_view> words = splitWords(text);
    const auto joinFrom = [&](std::size_t first, std::size_t last) {
        std::string out;
        for (std::size_t i = first; i < last; ++i) {
            if (!out.empty()) out += ' ';
            out += words[i];
        }
        return out;
    };
    // "fifteen hundred" is 1500; where "hundred" or a scale word stands before the last
    // "hundred" ("three thousand five hundred") the words are one cardinal, read whole below.
    const auto scaleWord = [](std::string_view word) {
        return number_value(word, {NumberWordKind::hundred, NumberWordKind::scale}).has_value();
    };
    if (words.size() >= 2 && words.back() == "hundred" && std::none_of(words.begin(), words.end() - 1, scaleWord)) {
        // Words that hold no number before "hundred" ("a hundred") are read as a whole below.
        const std::optional<std::int64_t> n = words_to_int64(joinFrom(0, words.size() - 1));
        if (n) {
            if (*n > INT64_MAX / 100 || *n < INT64_MIN / 100) return std::nullopt;
            return *n * 100;
        }
    }
    if (const std::optional<std::int64_t> hundreds = spoken_numbers::hundreds_said_in_pairs(text)) return hundreds;
    // Other words make an amount only as one number said in order: "one twenty twenty" is no sum.
    if (!spoken_numbers::is_well_formed(text)) return std::nullopt;
    return words_to_int64(text);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    // "minus seven dollars fifty cents": a debit is written "-$7.50", as a ledger does.
    if (trimmed.size() > 6 && (trimmed[0] | 0x20) == 'm' && equalsIgnoringAsciiCase(trimmed.substr(0, 6), "minus ")) {
        const std::string_view rest = trim(trimmed.substr(6));
        if (equalsIgnoringAsciiCase(rest.substr(0, std::min<std::size_t>(rest.size(), 6)), "minus ")) return std::nullopt;
        std::optional<std::string> amount = parse(rest);
        if (amount && amount->starts_with('$')) return "-" + *amount;
        return std::nullopt;
    }
    const std::string text = lowercase(trimmed);
    if (text == "one dollars") return std::nullopt;
    if (std::optional<std::string> amount = scaledForeign(text)) return amount;
    if (std::optional<std::string> amount = scaledDollars(trimmed, text)) return amount;
    if (std::optional<std::string> amount = decimalDollars(text)) return amount;

    if (std::optional<std::string> amount = dollarsAndCents(text)) return amount;
    if (text == "one dollar") return std::string("$1");
    for (const std::string_view unit : {" dollar", " dollars"}) {
        if (!endsWith(text, unit)) continue;
        if (const std::optional<std::int64_t> n = parse_money_number(stripAll(text, unit))) {
            return "$" + std::to_string(*n);
        }
    }
    if (text == "one cent") return std::string("$0.01");
    if (endsWith(text, " cents")) {
        if (const std::optional<std::int64_t> n = cents(stripAll(text, " cents"))) return "$0." + twoDigits(*n);
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::en::money

namespace verbalith::itn::en::money {

std::string write_cents_after_other_currency(std::string written) {
    static constexpr std::string_view otherCurrencies[] = {"euro", "euros", "franc", "francs", "peso", "pesos", "real", "reais", "rand"};
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t at = written.find("$0."); at != std::string::npos; at = written.find("$0.", at + 1)) {
        const std::size_t end = at + 5;
        if (at == 0 || written[at - 1] != ' ' || end > written.size() || !isDigit(written[at + 3]) || !isDigit(written[at + 4]) ||
            (end < written.size() && isDigit(written[end]))) {
            continue;
        }
        // "<amount> <currency> [and] $0.NN": the cents are the other currency's.
        std::string_view before = std::string_view(written).substr(0, at - 1);
        if (endsWith(before, " and")) before.remove_suffix(4);
        const std::size_t space = before.rfind(' ');
        if (space == std::string_view::npos || space == 0 || !isDigit(before[space - 1])) continue;
        const std::string currency = asciiLowercase(before.substr(space + 1));
        if (std::find(std::begin(otherCurrencies), std::end(otherCurrencies), currency) == std::end(otherCurrencies)) continue;
        const std::string count = written[at + 3] == '0' ? written.substr(at + 4, 1) : written.substr(at + 3, 2);
        written.replace(at, end - at, count + (count == "1" ? " cent" : " cents"));
    }
    return written;
}

}  // namespace verbalith::itn::en::money
