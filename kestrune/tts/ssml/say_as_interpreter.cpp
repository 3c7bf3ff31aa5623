#include "kestrune/tts/ssml/say_as_interpreter.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "kestrune/tts/shared/english_number_words.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "platform/unicode/words.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;
using platform::unicode::splitDroppingEmpty;
using platform::unicode::trimmingSpacesAndTabs;

constexpr const char* digitNames[] = {"zero", "one", "two", "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
constexpr const char* monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
const Regex& digitPattern() {
    static const Regex regex(R"(\d+)");
    return regex;
}
const Regex& minutePattern() {
    static const Regex regex(R"((\d+)')");
    return regex;
}
const Regex& secondPattern() {
    static const Regex regex(R"re((\d+)")re");
    return regex;
}

char32_t firstScalar(std::string_view text) {
    std::size_t position = 0;
    return text.empty() ? U'\0' : platform::unicode::decodeNext(text, position);
}

bool isNumericCharacter(std::string_view cluster) {
    return !cluster.empty() && platform::unicode::hasNumericType(firstScalar(cluster));
}

// An optional single sign, then ASCII digits only, fitting 64 bits.
std::optional<std::int64_t> integerReading(std::string_view text) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parse with the sign so that the most negative value fits.
    std::string signedText = negative ? "-" + std::string(digits) : std::string(digits);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
    if (error != std::errc() || end != signedText.data() + signedText.size()) return std::nullopt;
    return value;
}

std::string keepNumeric(std::string_view text, bool keepHyphens) {
    std::string kept;
    for (std::string_view cluster : platform::unicode::graphemes(text)) {
        if (isNumericCharacter(cluster) || (keepHyphens && cluster == "-")) kept += cluster;
    }
    return kept;
}

std::string interpretCharacters(std::string_view text) {
    std::string joined;
    for (std::string_view cluster : platform::unicode::graphemes(text)) {
        if (!joined.empty()) joined += ' ';
        joined += cluster;
    }
    return joined;
}

std::string interpretCardinal(std::string_view text) {
    const std::optional<std::int64_t> value = integerReading(keepNumeric(text, true));
    return value ? SayAsInterpreter::cardinalWords(*value) : std::string(text);
}

std::string interpretOrdinal(std::string_view text) {
    const std::optional<std::int64_t> value = integerReading(keepNumeric(text, false));
    return value ? englishOrdinalWords(*value) : std::string(text);
}

std::string interpretDigits(std::string_view text) {
    std::string words;
    for (std::string_view cluster : platform::unicode::graphemes(text)) {
        if (cluster.size() != 1 || cluster[0] < '0' || cluster[0] > '9') continue;
        if (!words.empty()) words += ' ';
        words += digitNames[cluster[0] - '0'];
    }
    return words;
}

std::string interpretDate(std::string_view text, std::optional<std::string_view> format) {
    std::vector<std::int64_t> components;
    for (const auto& match : digitPattern().matches(text)) {
        const auto range = match.range();
        if (auto value = integerReading(text.substr(range.lower, range.upper - range.lower))) {
            components.push_back(*value);
        }
    }
    if (components.empty()) return std::string(text);
    std::string order = "mdy";
    if (format) {
        order.clear();
        for (char c : *format) order += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static constexpr std::string_view known[] = {"mdy", "dmy", "ymd", "md", "dm", "y", "m", "d"};
    if (std::find(std::begin(known), std::end(known), order) == std::end(known)) order = "mdy";
    if (components.size() < order.size()) return std::string(text);
    std::vector<std::string> words;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::int64_t value = components[i];
        switch (order[i]) {
        case 'm':
            if (value < 1 || value > 12) return std::string(text);
            words.emplace_back(monthNames[value - 1]);
            break;
        case 'd': words.push_back(englishOrdinalWords(value)); break;
        default: words.push_back(englishYearWords(value)); break;
        }
    }
    std::string joined;
    for (const auto& word : words) joined += (joined.empty() ? "" : " ") + word;
    return joined.empty() ? std::string(text) : joined;
}

std::optional<std::int64_t> firstGroupNumber(const Regex& regex, std::string_view text) {
    const auto match = regex.firstMatch(text, 0, text.size());
    if (!match || !match->groups[1]) return std::nullopt;
    const auto range = *match->groups[1];
    return integerReading(text.substr(range.lower, range.upper - range.lower));
}

std::string interpretDuration(std::string_view text) {
    const std::int64_t minutes = firstGroupNumber(minutePattern(), text).value_or(0);
    const std::int64_t seconds = firstGroupNumber(secondPattern(), text).value_or(0);
    std::string words;
    if (minutes >= 1) words = SayAsInterpreter::cardinalWords(minutes) + (minutes == 1 ? " minute" : " minutes");
    if (seconds >= 1) {
        if (!words.empty()) words += ' ';
        words += SayAsInterpreter::cardinalWords(seconds) + (seconds == 1 ? " second" : " seconds");
    }
    return words.empty() ? std::string(text) : words;
}

std::string interpretClockTime(std::string_view text) {
    std::vector<std::int64_t> numbers;
    for (std::string_view piece : splitDroppingEmpty(text, ':')) {
        if (auto value = integerReading(trimmingSpacesAndTabs(piece))) numbers.push_back(*value);
    }
    if (numbers.size() < 2) return std::string(text);
    const std::int64_t hour = numbers[0];
    const std::int64_t minute = numbers[1];
    const std::string hourWords = SayAsInterpreter::cardinalWords(hour);
    if (minute == 0) return hourWords + " o'clock";
    if (minute >= 1 && minute <= 9) return hourWords + " oh " + SayAsInterpreter::cardinalWords(minute);
    return hourWords + " " + SayAsInterpreter::cardinalWords(minute);
}

std::string interpretTime(std::string_view text) {
    if (text.find('\'') != std::string_view::npos || text.find('"') != std::string_view::npos) {
        return interpretDuration(text);
    }
    if (text.find(':') != std::string_view::npos) return interpretClockTime(text);
    return std::string(text);
}

std::optional<std::string> parseFractionPart(std::string_view text) {
    const std::vector<std::string_view> pieces = splitDroppingEmpty(text, '/');
    if (pieces.size() != 2) return std::nullopt;
    const auto numerator = integerReading(trimmingSpacesAndTabs(pieces[0]));
    const auto denominator = integerReading(trimmingSpacesAndTabs(pieces[1]));
    if (!numerator || !denominator || *denominator <= 0) return std::nullopt;
    return englishFractionWords(*numerator, *denominator);
}

std::string interpretFraction(std::string_view text) {
    std::string spaced(text);
    for (char& c : spaced) {
        if (c == '+') c = ' ';
    }
    const std::vector<std::string_view> pieces = splitDroppingEmpty(spaced, ' ');
    if (pieces.size() == 2) {
        const auto whole = integerReading(pieces[0]);
        const auto part = parseFractionPart(pieces[1]);
        if (whole && part) return SayAsInterpreter::cardinalWords(*whole) + " and " + *part;
    }
    if (auto part = parseFractionPart(text)) return *part;
    return std::string(text);
}

}  // namespace

// Verbalith's English words, with a hyphen between a ten and its unit (englishCardinalWords).
std::string SayAsInterpreter::cardinalWords(std::int64_t value) { return englishCardinalWords(value); }

std::string SayAsInterpreter::interpret(std::string_view content, std::string_view interpretAs,
                                        std::optional<std::string_view> format) {
    std::string lowered;
    for (char c : interpretAs) lowered += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string_view key = trimmingSpacesAndTabs(lowered);
    const std::string_view value = trimmingSpacesAndTabs(content);
    if (key == "characters" || key == "spell-out") return interpretCharacters(value);
    if (key == "cardinal" || key == "number") return interpretCardinal(value);
    if (key == "ordinal") return interpretOrdinal(value);
    if (key == "year") {
        const std::optional<std::int64_t> year = integerReading(keepNumeric(value, false));
        return year ? englishYearWords(*year) : std::string(content);
    }
    if (key == "digits") return interpretDigits(value);
    if (key == "date") return interpretDate(value, format);
    if (key == "time") return interpretTime(value);
    if (key == "telephone") return interpretDigits(keepNumeric(value, false));
    if (key == "fraction") return interpretFraction(value);
    return std::string(content);
}

}  // namespace kestrune::tts
