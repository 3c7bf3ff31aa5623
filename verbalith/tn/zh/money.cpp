#include "verbalith/tn/zh/money.hpp"

#include <algorithm>
#include <cstdint>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/zh/decimal.hpp"
#include "verbalith/tn/zh/number_words.hpp"

namespace verbalith::tn::zh::money {

namespace {

constexpr Currency dollar{"meiyuan", "", ""};
constexpr Currency yuan{"yuan", "jiao", "fen"};
constexpr Currency euro{"ouyuan", "", ""};
constexpr Currency pound{"yingbang", "", ""};

constexpr std::string_view yuanCharacter = "\xE5\x85\x83";  // 元

struct Sign {
    std::string_view text;
    const Currency* currency;
};
constexpr Sign signs[] = {{"\xC2\xA5", &yuan}, {"\xE2\x82\xAC", &euro}, {"\xC2\xA3", &pound}, {"$", &dollar}};

// Digits and the characters that only group them.
bool isPlainAmount(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return isAsciiDigit(c) || c == ' ' || c == ',' || c == '.'; });
}

std::string joinedWords(std::initializer_list<std::string_view> items) {
    std::string out;
    for (const std::string_view item : items) {
        if (item.empty()) continue;
        if (!out.empty()) out.push_back(' ');
        out += item;
    }
    return out;
}

// "$3wan", "$1.5 yi": the number before the scale word, with the fraction spelled.
std::optional<std::string> scaledReading(std::string_view number, std::string_view scale, const Currency& currency) {
    if (const std::size_t point = number.find('.'); point != std::string_view::npos) {
        const std::optional<std::int64_t> integer = parse_int64_digits(number.substr(0, point));
        const std::string_view fraction = number.substr(point + 1);
        // Every digit after the point is spoken, so anything else there would be lost.
        if (!integer || fraction.empty() || !isAsciiDigits(fraction)) return std::nullopt;
        return joinedWords({number_to_words(*integer), "dian", spell_digits(fraction), scale, currency.word});
    }
    const std::optional<std::int64_t> value = parse_int64_digits(digits_only(number));
    if (!value) return std::nullopt;
    return joinedWords({number_to_words(*value), scale, currency.word});
}

std::optional<std::string> signFirst(std::string_view span) {
    for (const Sign& sign : signs) {
        if (!span.starts_with(sign.text)) continue;
        const std::string_view rest = trim(span.substr(sign.text.size()));
        if (rest.empty()) return std::nullopt;
        for (const std::string_view scale : decimal::scale_words()) {
            if (rest.size() < std::max<std::size_t>(2, scale.size()) || !rest.ends_with(scale)) continue;
            const std::string_view number = trim_end(rest.substr(0, rest.size() - scale.size()));
            if (number.empty() || !isPlainAmount(number)) continue;
            return scaledReading(number, scale, *sign.currency);
        }
        if (!isPlainAmount(rest)) return std::nullopt;
        return parse_amount(rest, *sign.currency);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_amount(std::string_view amount, const Currency& currency) {
    // A comma after the digits goes on with the text ("$1, $2"): it is no part of the amount.
    if (!isPlainAmount(amount) || amount.empty() || amount.back() == ',') return std::nullopt;
    const std::size_t point = amount.find('.');
    if (point == std::string_view::npos || amount.find('.', point + 1) != std::string_view::npos) {
        const std::optional<std::int64_t> value = parse_int64_digits(digits_only(amount));
        if (!value) return std::nullopt;
        return joinedWords({number_to_words(*value), currency.word});
    }
    const std::string whole = digits_only(amount.substr(0, point));
    const std::optional<std::int64_t> major = whole.empty() ? std::optional<std::int64_t>(0) : parse_int64_digits(whole);
    if (!major) return std::nullopt;
    // Two digits at most: a third would be cut off unspoken.
    const std::string_view decimals = trim(amount.substr(point + 1));
    if (decimals.size() > 2 || !isAsciiDigits(decimals)) return std::nullopt;
    // A sign before a bare point is a shell prompt ("$ ./a.out"), no amount of zero.
    if (whole.empty() && decimals.empty()) return std::nullopt;
    const int d1 = decimals.size() > 0 ? decimals[0] - '0' : 0;
    const int d2 = decimals.size() > 1 ? decimals[1] - '0' : 0;
    const DigitWords& digits = digit_words();
    if (!currency.tenth.empty()) {
        const std::string yuanItem = *major > 0 ? number_to_words(*major) + " " + std::string(currency.word) : "";
        const std::string tenthItem = d1 != 0 ? std::string(digits[d1]) + " " + std::string(currency.tenth) : "";
        const std::string hundredthItem =
            d2 != 0 ? std::string(digits[d2]) + " " + std::string(currency.hundredth) : "";
        const std::string out = joinedWords({yuanItem, tenthItem, hundredthItem});
        if (out.empty()) return "ling " + std::string(currency.word);
        return out;
    }
    if (d1 == 0 && d2 == 0) return joinedWords({number_to_words(*major), currency.word});
    return joinedWords({number_to_words(*major), "dian", digits[d1], digits[d2], currency.word});
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    if (std::optional<std::string> out = signFirst(trimmed)) return out;
    if (trimmed.size() < 3 || !trimmed.ends_with(yuanCharacter)) return std::nullopt;
    // After the amount no separator may stand: "1,000元" is not read.
    const std::string_view amount = trim(trimmed.substr(0, trimmed.size() - yuanCharacter.size()));
    if (amount.empty() || !std::all_of(amount.begin(), amount.end(), [](char c) { return isAsciiDigit(c) || c == '.'; })) {
        return std::nullopt;
    }
    return parse_amount(amount, yuan);
}

}  // namespace verbalith::tn::zh::money
