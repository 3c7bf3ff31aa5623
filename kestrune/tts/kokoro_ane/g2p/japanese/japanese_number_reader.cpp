#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_number_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/unicode/graphemes.hpp"

namespace kestrune::tts {
namespace {

const std::map<std::string, std::string, std::less<>>& table() {
    static const std::map<std::string, std::string, std::less<>> readings = {
        {".", "てん"},       {"0", "ゼロ"},       {"1", "いち"},       {"2", "に"},           {"3", "さん"},
        {"4", "よん"},       {"5", "ご"},         {"6", "ろく"},       {"7", "なな"},         {"8", "はち"},
        {"9", "きゅう"},     {"10", "じゅう"},    {"100", "ひゃく"},   {"1000", "せん"},      {"10000", "まん"},
        {"100000000", "おく"}, {"300", "さんびゃく"}, {"600", "ろっぴゃく"}, {"800", "はっぴゃく"},
        {"3000", "さんぜん"}, {"8000", "はっせん"}, {"01000", "いっせん"},
    };
    return readings;
}

std::string reading(std::string_view key) {
    const auto found = table().find(key);
    return found == table().end() ? std::string() : found->second;
}

std::string joined(const std::vector<std::string>& pieces) {
    std::string out;
    for (std::size_t k = 0; k < pieces.size(); ++k) out += (k > 0 ? " " : "") + pieces[k];
    return out;
}

JapaneseNumberReader::Digits slice(const JapaneseNumberReader::Digits& digits, std::size_t from, std::size_t to) {
    return {digits.begin() + static_cast<std::ptrdiff_t>(from), digits.begin() + static_cast<std::ptrdiff_t>(to)};
}

// The value of a digit numeral, or of a unit; -1 for any other text.
int kanjiDigit(std::string_view character) {
    static const std::map<std::string, int, std::less<>> digits = {
        {"〇", 0}, {"一", 1}, {"二", 2}, {"三", 3}, {"四", 4}, {"五", 5}, {"六", 6}, {"七", 7}, {"八", 8}, {"九", 9}};
    const auto found = digits.find(character);
    return found == digits.end() ? -1 : found->second;
}

std::int64_t kanjiUnit(std::string_view character) {
    static const std::map<std::string, std::int64_t, std::less<>> units = {
        {"十", 10}, {"百", 100}, {"千", 1000}, {"万", 10'000}, {"億", 100'000'000}};
    const auto found = units.find(character);
    return found == units.end() ? 0 : found->second;
}

}  // namespace

std::string JapaneseNumberReader::kanjiNumerals(std::string_view digits) {
    static constexpr std::string_view names[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    if (digits.empty() || digits.size() >= 10 || digits.front() == '0') {
        for (const char digit : digits) out += names[digit - '0'];
        return out;
    }
    const auto group = [&](std::int64_t value) {
        static constexpr std::pair<std::int64_t, std::string_view> units[] = {{1000, "千"}, {100, "百"}, {10, "十"}};
        for (const auto& [unit, name] : units) {
            const std::int64_t count = value / unit;
            if (count > 1) out += names[count];
            if (count > 0) out += name;
            value %= unit;
        }
        if (value > 0) out += names[value];
    };
    const std::int64_t value = std::stoll(std::string(digits));
    if (value >= 100'000'000) {
        group(value / 100'000'000);
        out += "億";
    }
    if (const std::int64_t tenThousands = value / 10'000 % 10'000; tenThousands > 0) {
        group(tenThousands);
        out += "万";
    }
    group(value % 10'000);
    return out;
}

bool JapaneseNumberReader::isKanjiNumeral(std::string_view character) {
    return kanjiDigit(character) >= 0 || kanjiUnit(character) > 0;
}

std::optional<std::string> JapaneseNumberReader::kanjiDigits(std::string_view run) {
    const auto numerals = platform::unicode::graphemes(run);
    if (run == "〇") return "0";  // the dictionary has no reading of its own for it
    if (numerals.size() < 2 || !std::all_of(numerals.begin(), numerals.end(), isKanjiNumeral)) return std::nullopt;
    if (std::none_of(numerals.begin(), numerals.end(), [](std::string_view c) { return kanjiUnit(c) > 0; })) {
        const bool zero = std::any_of(numerals.begin(), numerals.end(), [](std::string_view c) { return c == "〇"; });
        if (numerals.size() < 3 && !zero) return std::nullopt;
        std::string digits;
        for (const auto numeral : numerals) digits += static_cast<char>('0' + kanjiDigit(numeral));
        return digits;
    }
    // Units in descending order: 十百千 within a group of four digits, 万 and 億 closing a group.
    std::int64_t total = 0, group = 0, smallLimit = 10'000, largeLimit = 1'000'000'000;
    int digit = -1;
    for (const auto numeral : numerals) {
        const std::int64_t unit = kanjiUnit(numeral);
        if (unit == 0) {
            if (digit >= 0) return std::nullopt;  // 二三百
            digit = kanjiDigit(numeral);
        } else if (unit < 10'000) {
            if (unit >= smallLimit || digit == 0) return std::nullopt;
            group += (digit < 0 ? 1 : digit) * unit;
            smallLimit = unit;
            digit = -1;
        } else {
            const std::int64_t count = group + std::max(digit, 0);
            if (unit >= largeLimit || count == 0) return std::nullopt;
            total += count * unit;
            group = 0;
            digit = -1;
            smallLimit = 10'000;
            largeLimit = unit;
        }
    }
    total += group + std::max(digit, 0);
    if (total >= 1'000'000'000) return std::nullopt;
    return std::to_string(total);
}

std::optional<std::string> JapaneseNumberReader::countDigits(std::string_view run) {
    if (const int digit = kanjiDigit(run); digit > 0) return std::to_string(digit);
    if (const std::int64_t unit = kanjiUnit(run); unit > 0) return std::to_string(unit);
    return kanjiDigits(run);
}

std::optional<std::string> JapaneseNumberReader::placeDigits(std::string_view run) {
    std::string digits;
    for (const auto numeral : platform::unicode::graphemes(run)) {
        const int digit = kanjiDigit(numeral);
        if (digit < 0) return std::nullopt;
        digits += static_cast<char>('0' + digit);
    }
    if (digits.empty()) return std::nullopt;
    return digits;
}

std::string JapaneseNumberReader::digitByDigit(std::string_view digits) {
    std::string out;
    for (const char digit : digits) out += one(digit);
    return out;
}

std::string JapaneseNumberReader::hiragana(std::string_view text) {
    Digits digits;
    for (const char c : text)
        if (c != ',') digits.push_back(c);
    if (digits.empty()) return "";
    if (digits.size() >= 10) return digitByDigit(std::string_view(digits.data(), digits.size()));
    while (digits.size() >= 2 && digits.front() == '0') digits.erase(digits.begin());
    std::string out = convert(digits);
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    return out;
}

std::string JapaneseNumberReader::convert(const Digits& digits) {
    switch (digits.size()) {
    case 1: return one(digits[0]);
    case 2: return two(digits);
    case 3: return three(digits);
    case 4: return four(digits, true);
    default: return longNumber(digits);
    }
}

std::string JapaneseNumberReader::one(char digit) { return reading(std::string(1, digit)); }

std::string JapaneseNumberReader::two(const Digits& digits) {
    const char a = digits[0];
    const char b = digits[1];
    if (a == '0') return one(b);
    if (a == '1' && b == '0') return reading("10");
    if (a == '1') return joined({reading("10"), one(b)});
    if (b == '0') return joined({one(a), reading("10")});
    return joined({one(a), reading("10"), one(b)});
}

std::string JapaneseNumberReader::three(const Digits& digits) {
    const char a = digits[0];
    std::vector<std::string> pieces;
    if (a == '1') pieces.push_back(reading("100"));
    else if (a == '3' || a == '6' || a == '8') pieces.push_back(reading(std::string(1, a) + "00"));
    else pieces.insert(pieces.end(), {one(a), reading("100")});
    if (digits[1] == '0') {
        if (digits[2] != '0') pieces.push_back(one(digits[2]));
    } else {
        pieces.push_back(two(slice(digits, 1, 3)));
    }
    return joined(pieces);
}

std::string JapaneseNumberReader::four(const Digits& digits, bool standalone) {
    if (std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; })) return "";
    std::size_t start = 0;
    while (start < digits.size() && digits[start] == '0') ++start;
    const Digits rest = slice(digits, start, digits.size());
    if (rest.size() == 3) return three(rest);
    if (rest.size() == 2) return two(rest);
    if (rest.size() == 1) return one(rest[0]);
    const char a = rest[0];
    std::vector<std::string> pieces;
    if (a == '1') pieces.push_back(reading(standalone ? "1000" : "01000"));
    else if (a == '3' || a == '8') pieces.push_back(reading(std::string(1, a) + "000"));
    else pieces.insert(pieces.end(), {one(a), reading("1000")});
    if (rest[1] != '0') pieces.push_back(three(slice(rest, 1, 4)));
    else if (rest[2] != '0') pieces.push_back(two(slice(rest, 2, 4)));
    else if (rest[3] != '0') pieces.push_back(two({'0', rest[3]}));
    return joined(pieces);
}

std::string JapaneseNumberReader::longNumber(const Digits& digits) {
    const Digits head = slice(digits, 0, digits.size() - 4);
    const Digits tail = slice(digits, digits.size() - 4, digits.size());
    std::vector<std::string> pieces;
    switch (head.size()) {
    case 1: pieces.insert(pieces.end(), {one(head[0]), reading("10000")}); break;
    case 2: pieces.insert(pieces.end(), {two(head), reading("10000")}); break;
    case 3: pieces.insert(pieces.end(), {three(head), reading("10000")}); break;
    case 4: pieces.insert(pieces.end(), {four(head, false), reading("10000")}); break;
    default: {
        const Digits lower = slice(head, 1, head.size());
        pieces.insert(pieces.end(), {one(head[0]), reading("100000000"), four(lower, false)});
        if (!std::all_of(lower.begin(), lower.end(), [](char c) { return c == '0'; })) pieces.push_back(reading("10000"));
    }
    }
    pieces.push_back(four(tail, false));
    return joined(pieces);
}

}  // namespace kestrune::tts
