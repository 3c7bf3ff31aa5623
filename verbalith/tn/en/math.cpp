#include "verbalith/tn/en/math.hpp"

#include <vector>

#include "platform/unicode/text_search.hpp"
#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/en/serial.hpp"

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

// The signs written for the ASCII operators (minus sign, en dash, times, division, middle dot),
// and powers written as superscripts, made ASCII: "x² − 4" is "x^2 - 4".
std::string asciiOperators(std::string_view text) {
    static const std::pair<std::string_view, std::string_view> signs[] = {
        {"\u2212", "-"}, {"\u2013", "-"}, {"\u00D7", "*"}, {"\u00F7", "/"}, {"\u00B7", "*"},
        {"\u00B2", "^2"}, {"\u00B3", "^3"}};
    std::string out(text);
    for (const auto& [sign, ascii] : signs) {
        for (std::size_t at = out.find(sign); at != std::string::npos; at = out.find(sign, at + ascii.size()))
            out.replace(at, sign.size(), ascii);
    }
    return out;
}

std::string powerWords(std::string_view power) {
    if (!isAsciiDigits(power)) return std::string(power);
    return number_to_words(std::stoll(std::string(power)));
}

// A term: digits, letters, a coefficient before letters ("3x"), each with a power after it
// ("x^2" squared, "y^3" cubed, "2^10" to the power of ten).
std::optional<std::string> termReading(std::string_view token) {
    std::string_view power;
    if (const std::size_t caret = token.find('^'); caret != std::string_view::npos) {
        power = token.substr(caret + 1);
        token = token.substr(0, caret);
        const bool negative = power.starts_with('-');
        const std::string_view magnitude = power.substr(negative ? 1 : 0);
        // A letter power is a variable's ("e^x", "2^n"), raising a number or a name of
        // one or two letters ("pi^n"); a negative one is said "minus".
        const bool variable = magnitude.size() == 1 && isAsciiLetters(magnitude) && !negative;
        if (magnitude.empty() || magnitude.size() > 3 || !(isAsciiDigits(magnitude) || variable)) return std::nullopt;
        if (variable && token.size() > 2 && !isAsciiDigits(token)) return std::nullopt;
    }
    std::size_t digits = 0;
    while (digits < token.size() && token[digits] >= '0' && token[digits] <= '9') ++digits;
    const std::string_view number = token.substr(0, digits), letters = token.substr(digits);
    if (token.empty() || (!letters.empty() && !isAsciiLetters(letters))) return std::nullopt;
    std::string reading;
    if (!number.empty()) {
        const std::optional<UInt128> value = parseUnsigned128(number);
        if (!value || *value > static_cast<UInt128>(INT64_MAX)) return std::nullopt;
        reading = number_to_words(static_cast<std::int64_t>(*value));
    }
    if (!letters.empty()) reading += (reading.empty() ? "" : " ") + std::string(letters);
    if (power == "2") reading += " squared";
    else if (power == "3") reading += " cubed";
    else if (power.starts_with('-')) reading += " to the power of minus " + std::string(powerWords(power.substr(1)));
    else if (!power.empty()) reading += " to the power of " + powerWords(power);
    return reading;
}

// Whether the letters glued to `text[at]` on the side `step` (-1 before, +1 after) are
// a word of two letters or more, up to a blank or another operator.
bool isWordBeside(std::string_view text, std::size_t at, int step) {
    std::size_t letters = 0;
    for (std::size_t i = at + step; i < text.size(); i += step) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || !operatorWord(c).empty()) break;
        if (!isAsciiLetters(text.substr(i, 1))) return false;
        ++letters;
        if (i == 0) break;
    }
    return letters >= 2;
}

// The reading of a text with "=" that is no setting, or nothing.
std::optional<std::string> equationReading(std::string_view trimmed) {
    // An equation has a term on both sides of each operator, spaced alike on its two sides; a
    // minus may also stand glued before a number ("3 - -2 = 5"). Anything else is a command
    // line ("--libdir=/usr/lib", "gcc -Wformat=2").
    std::string spaced;
    std::vector<bool> lopsided;
    bool wordsBesideSlash = false, wordsBesideHyphen = false;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        // Words of two letters or more glued to a slash ("on/off", "min/avg/max") are
        // choices or names, one term said with "slash"; "a/b" is a quotient.
        if (c == '/' && i > 0 && isWordBeside(trimmed, i, -1) && isWordBeside(trimmed, i, +1)) {
            spaced += c;
            wordsBesideSlash = true;
            continue;
        }
        // So are they glued to a hyphen: one word ("line-width", "ragged-right"), no difference.
        if (c == '-' && i > 0 && isWordBeside(trimmed, i, -1) && isWordBeside(trimmed, i, +1)) {
            spaced += c;
            wordsBesideHyphen = true;
            continue;
        }
        if (!operatorWord(c).empty()) {
            const bool spaceBefore = i == 0 || trimmed[i - 1] == ' ' || trimmed[i - 1] == '\t';
            const bool spaceAfter = i + 1 == trimmed.size() || trimmed[i + 1] == ' ' || trimmed[i + 1] == '\t';
            lopsided.push_back(spaceBefore && !spaceAfter);
            if (!spaceBefore && spaceAfter && i + 1 < trimmed.size()) return std::nullopt;
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    std::string out;
    std::size_t operators = 0;
    bool failed = false, termBefore = false, signBefore = false, equalsLast = false;
    forEachWord(spaced, [&](std::string_view token) {
        if (failed) return;
        std::string reading;
        if (token.size() == 1 && !operatorWord(token[0]).empty()) {
            const bool glued = lopsided[operators++];
            // A setting's name or value alone ("KeepAlive=", "=value") is said with "equals".
            const bool opening = out.empty() && token[0] == '=';
            const bool sign = !opening && (!termBefore || glued);
            if (signBefore || (sign && token[0] != '-')) {
                failed = true;
                return;
            }
            signBefore = sign;
            termBefore = false;
            equalsLast = token[0] == '=';
            reading = operatorWord(token[0]);
        } else if (const std::optional<std::string> term =
                       wordsBesideSlash && token.find('/') != std::string_view::npos
                           ? std::optional<std::string>(platform::unicode::replacingBytes(token, "/", " slash "))
                       : wordsBesideHyphen && token.find('-') != std::string_view::npos ? std::optional<std::string>(token)
                                                                                         : termReading(token)) {
            if (termBefore || (signBefore && !(token[0] >= '0' && token[0] <= '9'))) {
                failed = true;
                return;
            }
            termBefore = true;
            signBefore = false;
            equalsLast = false;
            reading = *term;
        } else {
            failed = true;
            return;
        }
        if (!out.empty()) out += ' ';
        out += reading;
    });
    if (failed || (!termBefore && !equalsLast) || out == "equals") return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    // A power alone is said as in an equation ("e^x", "2^4", "pi^2"), never with the
    // caret's name; a superscript alone is a unit's or a name's ("cm²", "GOsa²").
    const std::string_view written = trim(span);
    if (written.find('=') == std::string_view::npos) {
        if (written.find('^') == std::string_view::npos || written.find_first_of(" \t") != std::string_view::npos) return std::nullopt;
        return termReading(written);
    }
    const std::string ascii = asciiOperators(written);
    const std::string_view trimmed = ascii;
    if (serial::is_setting(trimmed)) return std::nullopt;
    return equationReading(trimmed);
}

}  // namespace verbalith::tn::en::math
