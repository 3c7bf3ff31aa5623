#include "verbalith/itn/de/decimal.hpp"

#include <utility>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/de/cardinal.hpp"

namespace verbalith::itn::de::decimal {

namespace {

constexpr std::pair<std::string_view, char> digits[] = {
    {"null", '0'}, {"eins", '1'}, {"ein", '1'}, {"zwei", '2'}, {"drei", '3'},  {"vier", '4'},
    {"f\xC3\xBCnf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'},
};
// A whole number in words is said before a scale word from a million to a billion
// ("drei millionen"); digits after "komma" before one from a thousand to a trillion.
constexpr Int128 million = 1'000'000;
constexpr Int128 leastWholeScale = million, mostWholeScale = million * million;
constexpr Int128 leastFractionScale = 1000, mostFractionScale = million * million * million;

// The digit of one digit word, or nothing.
std::optional<char> digit_of(std::string_view said) {
    const std::string word = cardinal::with_umlauts(said);
    for (const auto& [written, digit] : digits)
        if (word == written) return digit;
    return std::nullopt;
}

// "null eins": an integer part said digit by digit after a leading zero ("01,31"),
// written with its zeros; nothing for any other words.
std::optional<std::string> zero_led_digits(std::string_view words) {
    if (!words.starts_with("null ")) return std::nullopt;
    std::string out;
    bool failed = false;
    forEachWord(words, [&](std::string_view said) {
        const std::optional<char> digit = failed ? std::nullopt : digit_of(said);
        if (digit) out.push_back(*digit);
        failed = !digit;
    });
    if (failed) return std::nullopt;
    return out;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    std::string_view text = trim(lowered);
    if (text.find("komma") == std::string_view::npos) {
        if (const std::optional<std::string_view> found =
                ending_scale(cardinal::scale_words(), text, leastWholeScale, mostWholeScale)) {
            const std::string_view scale = *found;
            const std::string_view rest = trim(text.substr(0, text.size() - scale.size()));
            if (rest.empty()) return std::nullopt;
            const std::optional<Int128> n = cardinal::words_to_number(rest);
            // "eine milliarde zwei millionen": a count as large as the scale closes a longer
            // number, which the cardinal reader writes whole.
            if (!n || *n >= cardinal::SCALES().at(scale)) return std::nullopt;
            return decimalString(*n) + " " + std::string(scale);
        }
        return std::nullopt;
    }
    std::string sign;
    if (text.substr(0, 6) == "minus ") {
        sign = "-";
        text.remove_prefix(6);
    }
    const std::size_t komma = text.find("komma");
    const std::string_view integerWords = trim(text.substr(0, komma));
    std::string_view fractionWords = trim(text.substr(komma + 5));
    std::string integer = "0";
    if (const std::optional<std::string> zeros = zero_led_digits(integerWords)) {
        integer = *zeros;
    } else if (!integerWords.empty() && integerWords != "null") {
        const std::optional<Int128> n = cardinal::words_to_number(integerWords);
        if (!n) return std::nullopt;
        integer = decimalString(*n);
    }
    std::string_view scale;
    if (const std::optional<std::string_view> found =
            ending_scale(cardinal::scale_words(), fractionWords, leastFractionScale, mostFractionScale)) {
        scale = *found;
        fractionWords = trim(fractionWords.substr(0, fractionWords.size() - scale.size()));
    }
    std::string fraction;
    bool failed = false;
    forEachWord(fractionWords, [&](std::string_view said) {
        const std::optional<char> digit = digit_of(said);
        if (digit) fraction.push_back(*digit);
        failed = failed || !digit;
    });
    if (failed || fraction.empty()) return std::nullopt;
    return sign + integer + "," + fraction + (scale.empty() ? "" : " " + std::string(scale));
}

}  // namespace verbalith::itn::de::decimal
