#include "verbalith/itn/hi/scaled_number.hpp"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "platform/unicode/utf8.hpp"
#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"

namespace verbalith::itn::hi::scaled_number {

namespace {

constexpr std::string_view decimalPoint = "दशमलव";

// One spelling of each value below 100: the shortest, then the first in byte order.
const std::array<std::string, 100>& smallWords() {
    static const std::array<std::string, 100> words = [] {
        std::array<std::string, 100> out;
        for (const std::string_view word : cardinal::number_word_spellings()) {
            const std::int64_t value = *cardinal::word_to_value(word);
            std::string& held = out[static_cast<std::size_t>(value)];
            if (held.empty() || word.size() < held.size() || (word.size() == held.size() && word < held)) held = word;
        }
        return out;
    }();
    return words;
}

// A number of ASCII or Devanagari digits with an optional "." and fraction digits.
struct Written {
    Int128 whole = 0;
    Int128 fraction = 0;
    Int128 fractionScale = 1;  // 10 to the number of fraction digits
};

std::optional<Written> writtenNumber(std::string_view word) {
    Written out;
    bool seenPoint = false, digitBefore = false, digitAfter = false;
    std::size_t position = 0;
    constexpr Int128 largest = Int128(1) << 100;
    while (position < word.size()) {
        const char32_t c = platform::unicode::decodeNext(word, position);
        int digit = -1;
        if (c >= U'0' && c <= U'9') digit = static_cast<int>(c - U'0');
        if (c >= 0x0966 && c <= 0x096F) digit = static_cast<int>(c - 0x0966);
        if (c == U'.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        if (digit < 0) return std::nullopt;
        Int128& target = seenPoint ? out.fraction : out.whole;
        if (target > largest || out.fractionScale > largest) return std::nullopt;
        target = target * 10 + digit;
        if (seenPoint) out.fractionScale *= 10;
        (seenPoint ? digitAfter : digitBefore) = true;
    }
    if (!digitBefore || (seenPoint && !digitAfter)) return std::nullopt;
    return out;
}

// The whole number the written number times the scale is, when it is one and fits.
std::optional<std::int64_t> scaled(const Written& number, std::int64_t scale) {
    const Int128 fractionPart = number.fraction * scale;
    if (fractionPart % number.fractionScale != 0) return std::nullopt;
    const Int128 value = number.whole * scale + fractionPart / number.fractionScale;
    if (value <= 0 || value > INT64_MAX) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

bool hasDigitOrPoint(std::string_view text) {
    for (const char c : text) {
        if (c >= '0' && c <= '9') return true;
    }
    // Every Devanagari digit is "\xE0\xA5" followed by 0xA6 to 0xAF.
    for (std::size_t k = 0; k + 2 < text.size(); ++k) {
        if (text[k] == '\xE0' && text[k + 1] == '\xA5' && static_cast<unsigned char>(text[k + 2]) >= 0xA6 &&
            static_cast<unsigned char>(text[k + 2]) <= 0xAF) {
            return true;
        }
    }
    return text.find(decimalPoint) != std::string_view::npos;
}

}  // namespace

std::string to_words(std::int64_t n) {
    static constexpr std::pair<std::int64_t, std::string_view> scales[] = {
        {1'000'000'000, "अरब"}, {10'000'000, "करोड़"}, {100'000, "लाख"}, {1'000, "हजार"}, {100, "सौ"}};
    std::string out;
    const auto add = [&out](std::string_view piece) {
        if (!out.empty()) out.push_back(' ');
        out += piece;
    };
    for (const auto& [scale, word] : scales) {
        const std::int64_t count = n / scale;
        n %= scale;
        if (count == 0) continue;
        // Only the count of the largest scale may reach 100 or more; it is said with "सौ".
        add(count < 100 ? smallWords()[static_cast<std::size_t>(count)] : to_words(count));
        add(word);
    }
    if (n > 0) add(smallWords()[static_cast<std::size_t>(n)]);
    return out;
}

std::string process(std::string_view text) {
    if (!hasDigitOrPoint(text)) return std::string(text);
    const std::vector<std::string_view> words = splitWords(text);
    std::vector<std::string_view> cores, marks;
    for (const std::string_view word : words) {
        const auto [core, mark] = cardinal::strip_trailing_punct(word);
        cores.push_back(core);
        marks.push_back(mark);
    }
    const auto scaleAt = [&](std::size_t k) { return k < words.size() ? cardinal::scale_value(cores[k]) : std::nullopt; };
    std::vector<std::string> pieces;
    bool changed = false;
    for (std::size_t i = 0; i < words.size();) {
        // Digits and a scale word: "3 करोड़", "2.5 लाख".
        if (marks[i].empty()) {
            if (const std::optional<Written> number = writtenNumber(cores[i]); number && scaleAt(i + 1)) {
                if (const std::optional<std::int64_t> value = scaled(*number, *scaleAt(i + 1))) {
                    pieces.push_back(to_words(*value) + std::string(marks[i + 1]));
                    i += 2;
                    changed = true;
                    continue;
                }
            }
        }
        // Number words, the decimal point, digit words and a scale word: "दो दशमलव पांच करोड़".
        std::size_t point = i;
        while (point < words.size() && marks[point].empty() && cardinal::is_numeric_word(cores[point])) ++point;
        if (point > i && point < words.size() && cores[point] == decimalPoint && marks[point].empty()) {
            const std::optional<std::int64_t> whole = cardinal::words_to_number(std::span(cores).subspan(i, point - i));
            Written number{whole ? *whole : 0, 0, 1};
            std::size_t end = point + 1;
            for (; end < words.size(); ++end) {
                const std::optional<std::int64_t> digit = cardinal::digit_word_value(cores[end]);
                if (!digit || !marks[end].empty()) break;
                number.fraction = number.fraction * 10 + *digit;
                number.fractionScale *= 10;
            }
            const std::optional<std::int64_t> value =
                whole && end > point + 1 && scaleAt(end) ? scaled(number, *scaleAt(end)) : std::nullopt;
            if (value) {
                pieces.push_back(to_words(*value) + std::string(marks[end]));
                i = end + 1;
                changed = true;
                continue;
            }
        }
        pieces.emplace_back(words[i++]);
    }
    return changed ? cardinal::join_words(pieces) : std::string(text);
}

}  // namespace verbalith::itn::hi::scaled_number
