#include "kestrune/tts/ssml/say_as_interpreter.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/regex.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "platform/unicode/words.hpp"
#include "verbalith/tn/en/number_words.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;
using platform::unicode::splitDroppingEmpty;
using platform::unicode::trimmingSpacesAndTabs;

constexpr const char* digitNames[] = {"zero", "one", "two", "three", "four",
                                      "five", "six", "seven", "eight", "nine"};
constexpr const char* monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
constexpr const char* ordinalWords[] = {"",           "first",      "second",     "third",       "fourth",
                                        "fifth",      "sixth",      "seventh",    "eighth",      "ninth",
                                        "tenth",      "eleventh",   "twelfth",    "thirteenth",  "fourteenth",
                                        "fifteenth",  "sixteenth",  "seventeenth", "eighteenth", "nineteenth"};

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

std::string ordinalWord(std::int64_t n) {
    if (n >= 1 && n <= 19) return ordinalWords[n];
    std::string words = SayAsInterpreter::cardinalWords(n);
    auto replaceEnding = [&](std::string_view ending, std::string_view replacement) {
        if (!words.ends_with(ending)) return false;
        words.replace(words.size() - ending.size(), ending.size(), replacement);
        return true;
    };
    const std::int64_t lastTwo = n % 100;
    if (lastTwo == 11 || lastTwo == 12 || lastTwo == 13) {
        replaceEnding("eleven", "eleventh") || replaceEnding("twelve", "twelfth") ||
            replaceEnding("thirteen", "thirteenth");
        return words;
    }
    bool replaced = false;
    switch (n % 10) {
    case 0: replaced = replaceEnding("y", "ieth"); break;
    case 1: replaced = replaceEnding("one", "first"); break;
    case 2: replaced = replaceEnding("two", "second"); break;
    case 3: replaced = replaceEnding("three", "third"); break;
    case 5: replaced = replaceEnding("five", "fifth"); break;
    case 8: replaced = replaceEnding("eight", "eighth"); break;
    case 9: replaced = replaceEnding("nine", "ninth"); break;
    default: break;
    }
    if (!replaced) words += "th";
    return words;
}

std::string yearWords(std::int64_t n) {
    const auto cardinal = SayAsInterpreter::cardinalWords;
    if (n < 1000 || n > 9999) return cardinal(n);
    if (n == 2000) return "two thousand";
    if (n % 100 == 0) return cardinal(n / 100) + " hundred";
    if (n >= 2001 && n <= 2009) return "two thousand " + cardinal(n - 2000);
    if (n % 100 >= 10) return cardinal(n / 100) + " " + cardinal(n % 100);
    return cardinal(n / 100) + " oh " + cardinal(n % 100);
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
    return value ? ordinalWord(*value) : std::string(text);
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
        case 'd': words.push_back(ordinalWord(value)); break;
        default: words.push_back(yearWords(value)); break;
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

std::string spellFraction(std::int64_t numerator, std::int64_t denominator) {
    if (denominator == 2) return numerator == 1 ? "one half" : SayAsInterpreter::cardinalWords(numerator) + " halves";
    if (denominator == 4) {
        return numerator == 1 ? "one quarter" : SayAsInterpreter::cardinalWords(numerator) + " quarters";
    }
    return SayAsInterpreter::cardinalWords(numerator) + " " + ordinalWord(denominator) + (numerator == 1 ? "" : "s");
}

std::optional<std::string> parseFractionPart(std::string_view text) {
    const std::vector<std::string_view> pieces = splitDroppingEmpty(text, '/');
    if (pieces.size() != 2) return std::nullopt;
    const auto numerator = integerReading(trimmingSpacesAndTabs(pieces[0]));
    const auto denominator = integerReading(trimmingSpacesAndTabs(pieces[1]));
    if (!numerator || !denominator || *denominator <= 0) return std::nullopt;
    return spellFraction(*numerator, *denominator);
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

std::string SayAsInterpreter::cardinalWords(std::int64_t value) {
    // Verbalith's English words, with the hyphen that joins a ten and a unit (twenty-one).
    static constexpr std::string_view tens[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    static constexpr std::string_view units[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"};
    const auto isOneOf = [](std::string_view word, const auto& list) {
        return std::find(std::begin(list), std::end(list), word) != std::end(list);
    };
    const std::string plain = verbalith::tn::en::number_to_words(value);
    std::string words;
    std::string_view previous;
    for (const std::string_view word : splitDroppingEmpty(plain, ' ')) {
        if (!words.empty()) words += isOneOf(previous, tens) && isOneOf(word, units) ? '-' : ' ';
        words += word;
        previous = word;
    }
    return words;
}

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
        return year ? yearWords(*year) : std::string(content);
    }
    if (key == "digits") return interpretDigits(value);
    if (key == "date") return interpretDate(value, format);
    if (key == "time") return interpretTime(value);
    if (key == "telephone") return interpretDigits(keepNumeric(value, false));
    if (key == "fraction") return interpretFraction(value);
    return std::string(content);
}

}  // namespace kestrune::tts
