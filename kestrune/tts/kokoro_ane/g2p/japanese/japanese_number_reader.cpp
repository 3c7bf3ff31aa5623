#include "kestrune/tts/kokoro_ane/g2p/japanese/japanese_number_reader.hpp"

#include <algorithm>
#include <cstdint>
#include <map>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/utf8.hpp"
#include "verbalith/itn/ja/cardinal.hpp"

namespace kestrune::tts {
namespace {

namespace cardinal = verbalith::itn::ja::cardinal;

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

// The character of a one-character text, or 0.
char32_t characterOf(std::string_view text) {
    std::size_t position = 0;
    const char32_t c = text.empty() ? 0 : platform::unicode::decodeNext(text, position);
    return position == text.size() ? c : 0;
}

// The numerals are Verbalith's but 零 and 兆, which the dictionary reads in its words.
bool isNumeral(char32_t c) {
    return c != U'零' && c != U'兆' && cardinal::is_kanji_numeral(c);
}

// The value of a digit numeral 〇 to 九; -1 for any other text.
int kanjiDigit(std::string_view character) {
    const char32_t c = characterOf(character);
    const std::optional<std::uint64_t> digit = isNumeral(c) ? cardinal::kanji_digit(c) : std::nullopt;
    return digit ? static_cast<int>(*digit) : -1;
}

bool isUnit(std::string_view character) {
    const char32_t c = characterOf(character);
    return isNumeral(c) && !cardinal::kanji_digit(c);
}

bool isLargeUnit(std::string_view character) {
    return character == "万" || character == "億";
}

}  // namespace

std::string JapaneseNumberReader::kanjiNumerals(std::string_view digits) {
    static constexpr std::string_view names[] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    if (digits.empty() || digits.size() >= 10 || digits.front() == '0') {
        for (const char digit : digits) out += names[digit - '0'];
        return out;
    }
    const std::uint64_t value = std::stoull(std::string(digits));
    if (value >= 100'000'000) out += cardinal::sub_man_kanji(value / 100'000'000) + "億";
    if (const std::uint64_t tenThousands = value / 10'000 % 10'000; tenThousands > 0) {
        out += cardinal::sub_man_kanji(tenThousands) + "万";
    }
    return out + cardinal::sub_man_kanji(value % 10'000);
}

bool JapaneseNumberReader::isKanjiNumeral(std::string_view character) {
    return isNumeral(characterOf(character));
}

std::optional<std::string> JapaneseNumberReader::kanjiDigits(std::string_view run) {
    const auto numerals = platform::unicode::graphemes(run);
    if (run == "〇") return "0";  // the dictionary has no reading of its own for it
    if (numerals.size() < 2 || !std::all_of(numerals.begin(), numerals.end(), isKanjiNumeral)) return std::nullopt;
    if (std::none_of(numerals.begin(), numerals.end(), isUnit)) {
        const bool zero = std::any_of(numerals.begin(), numerals.end(), [](std::string_view c) { return c == "〇"; });
        if (numerals.size() < 3 && !zero) return std::nullopt;
        std::string digits;
        for (const auto numeral : numerals) digits += static_cast<char>('0' + kanjiDigit(numeral));
        return digits;
    }
    // Verbalith reads the units; on top, 〇 counts no unit (〇十) and 万 or 億 must count
    // something (万一 and 億万 are words the dictionary reads).
    for (std::size_t k = 0; k < numerals.size(); ++k) {
        if (!isUnit(numerals[k])) continue;
        if (k > 0 && numerals[k - 1] == "〇") return std::nullopt;
        if (isLargeUnit(numerals[k]) && (k == 0 || isLargeUnit(numerals[k - 1]))) return std::nullopt;
    }
    const std::optional<std::uint64_t> value = cardinal::kanji_to_number(run);
    if (!value || *value >= 1'000'000'000) return std::nullopt;
    return std::to_string(*value);
}

std::optional<std::string> JapaneseNumberReader::countDigits(std::string_view run) {
    if (isKanjiNumeral(run)) return std::to_string(*cardinal::kanji_to_number(run));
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
