#include "verbalith/tn/en/math.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace verbalith::tn::en::math {

namespace {

std::string_view operatorWord(char c) {
    switch (c) {
    case '+': return "plus";
    case '-': return "minus";
    case '*': return "times";
    case '/': return "divided by";
    case '=': return "equals";
    default: return {};
    }
}

bool isAsciiLetters(std::string_view text) {
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.find('=') == std::string_view::npos) return std::nullopt;
    std::string spaced;
    for (const char c : trimmed) {
        if (!operatorWord(c).empty()) {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    std::string out;
    bool failed = false;
    forEachWord(spaced, [&](std::string_view token) {
        if (failed) return;
        std::string reading;
        if (token.size() == 1 && !operatorWord(token[0]).empty()) {
            reading = operatorWord(token[0]);
        } else if (isAsciiDigits(token)) {
            const std::optional<UInt128> value = parseUnsigned128(token);
            if (!value || *value > static_cast<UInt128>(INT64_MAX)) {
                failed = true;
                return;
            }
            reading = number_to_words(static_cast<std::int64_t>(*value));
        } else if (isAsciiLetters(token)) {
            reading = token;
        } else {
            failed = true;
            return;
        }
        if (!out.empty()) out += ' ';
        out += reading;
    });
    if (failed || out.empty()) return std::nullopt;
    return out;
}

}  // namespace verbalith::tn::en::math
