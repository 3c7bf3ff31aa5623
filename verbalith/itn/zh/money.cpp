#include "verbalith/itn/zh/money.hpp"

#include <algorithm>

#include "platform/unicode/utf8.hpp"
#include "verbalith/itn/zh/cardinal.hpp"

namespace verbalith::itn::zh::money {

namespace {

using cardinal::CharText;

bool isPoint(char32_t c) {
    return c == U'点' || c == U'點';
}

bool isAmountCharacter(char32_t c) {
    return cardinal::is_zh_numeral_char(c) || isPoint(c);
}

bool isLargeUnit(char32_t c) {
    return cardinal::is_wan_unit(c) || cardinal::is_yi_unit(c);
}

std::string encode(char32_t c) {
    std::string out;
    platform::unicode::appendUtf8(out, c);
    return out;
}

// The digit characters of the text as ASCII digits; every other character skipped.
std::string digitsOf(std::u32string_view chars) {
    std::string out;
    for (const char32_t c : chars) {
        if (const std::optional<int> digit = cardinal::zh_digit_value(c)) out.push_back(static_cast<char>('0' + *digit));
    }
    return out;
}

std::optional<std::string> wholeAmount(std::u32string_view amount) {
    const std::size_t wan = std::find_if(amount.begin(), amount.end(), cardinal::is_wan_unit) - amount.begin();
    // 三万元 keeps its 万; 一亿三万元 is read whole, not as 100000003 ten-thousands.
    const std::u32string_view head = amount.substr(0, wan);
    const bool yiBefore = std::any_of(head.begin(), head.end(), cardinal::is_yi_unit);
    if (wan < amount.size() && !yiBefore &&
        (wan + 1 == amount.size() || (wan + 2 == amount.size() && amount[wan + 1] == U'零'))) {
        const std::optional<std::int64_t> count =
            head.empty() ? std::optional<std::int64_t>(1) : cardinal::zh_to_number(head);
        if (!count) return std::nullopt;
        return std::to_string(*count) + encode(amount[wan]);
    }
    const std::optional<std::int64_t> value = cardinal::zh_to_number(amount);
    if (!value) return std::nullopt;
    return std::to_string(*value);
}

std::optional<std::string> decimalAmount(std::u32string_view amount) {
    std::size_t point = amount.find(U'点');
    if (point == std::u32string_view::npos) point = amount.find(U'點');
    const std::u32string_view integerPart = amount.substr(0, point);
    std::u32string_view fraction = amount.substr(point + 1);
    if (integerPart.empty() || fraction.empty() ||
        !std::all_of(integerPart.begin(), integerPart.end(), cardinal::is_zh_numeral_char)) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> integer = cardinal::zh_to_number(integerPart);
    if (!integer) return std::nullopt;
    // A trailing 万 or 亿 keeps the magnitude: 三点五亿元 is ¥3.5亿.
    std::string unit;
    if (isLargeUnit(fraction.back())) {
        unit = encode(fraction.back());
        fraction.remove_suffix(1);
        if (fraction.empty()) return std::nullopt;
    }
    const std::string digits = digitsOf(fraction);
    if (digits.empty()) return std::nullopt;
    return std::to_string(*integer) + "." + digits + unit;
}

std::optional<std::string> writtenAmount(std::u32string_view amount) {
    if (amount.find(U'点') == std::u32string_view::npos && amount.find(U'點') == std::u32string_view::npos) {
        return wholeAmount(amount);
    }
    return decimalAmount(amount);
}

std::string rewrite(std::string_view text, const CurrencyWord& currency) {
    // Without the word's bytes the text holds no amount in it.
    if (text.find(currency.word) == std::string_view::npos) return std::string(text);
    const CharText t(text);
    const CharText word(currency.word);
    const bool bareYuan = word.size() == 1;
    std::string out;
    std::size_t done = 0;
    std::size_t i = 0;
    while (i + word.size() <= t.size()) {
        if (std::u32string_view(t.chars).substr(i, word.size()) != word.chars) {
            ++i;
            continue;
        }
        const std::size_t after = i + word.size();
        if (bareYuan && i > done && (t.chars[i - 1] == U'公' || t.chars[i - 1] == U'纪')) {
            i = after;  // a calendar era, copied with the text around it
            continue;
        }
        std::size_t start = i;
        while (start > done && isAmountCharacter(t.chars[start - 1])) --start;
        if (start == i) {
            i = after;
            continue;
        }
        // A point without a numeral is no amount ("锚点元素", an anchor element); nor is a
        // place after 数, some tens or hundreds ("数亿元", "数千美元").
        const std::u32string_view amount = std::u32string_view(t.chars).substr(start, i - start);
        const bool some = start > 0 && (t.chars[start - 1] == U'数' || t.chars[start - 1] == U'數') &&
                          !cardinal::zh_digit_value(amount[0]);
        if (some || std::none_of(amount.begin(), amount.end(), cardinal::is_zh_numeral_char)) {
            i = after;
            continue;
        }
        out += t.slice(done, start);
        out += currency.sign;
        const std::optional<std::string> written = writtenAmount(amount);
        out += written ? std::string_view(*written) : t.slice(start, i);
        done = i = after;
    }
    out += t.slice(done, t.size());
    return out;
}

}  // namespace

const CurrencyWord (&currency_words())[7] {
    static constexpr CurrencyWord words[7] = {
        {"印度卢布", "\xE2\x82\xB9"}, {"美元", "US$"},         {"欧元", "\xE2\x82\xAC"}, {"英镑", "\xC2\xA3"},
        {"韩元", "\xE2\x82\xA9"},     {"日元", "JPY\xC2\xA5"}, {"元", "\xC2\xA5"},
    };
    return words;
}

std::string process(std::string_view text) {
    std::string current(text);
    // Most texts name no currency: copied once, not once per word.
    for (const CurrencyWord& currency : currency_words()) {
        if (current.find(currency.word) != std::string::npos) current = rewrite(current, currency);
    }
    return current;
}

}  // namespace verbalith::itn::zh::money
