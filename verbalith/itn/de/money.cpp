#include "verbalith/itn/de/money.hpp"

#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/money_phrases.hpp"
#include "verbalith/itn/de/cardinal.hpp"

namespace verbalith::itn::de::money {

namespace {

struct Currency {
    std::string_view names[2];
    std::string_view symbol;
    std::string_view centNames[2];
};

constexpr Currency currencies[] = {
    {{"dollar", "dollars"}, "$", {"cent", "cents"}},
    {{"euro", "euros"}, "\xE2\x82\xAC", {"cent", "cents"}},
    {{"pfund", ""}, "\xC2\xA3", {"pence", "penny"}},
};
constexpr std::pair<std::string_view, std::string_view> currencyWords[] = {
    {"dollar", "$"}, {"dollars", "$"}, {"euro", "\xE2\x82\xAC"}, {"euros", "\xE2\x82\xAC"}, {"pfund", "\xC2\xA3"}};
// The scale words an amount is said before ("drei millionen euro").
constexpr Int128 leastScale = 1'000'000;
constexpr Int128 mostScale = leastScale * leastScale;

std::string twoDigits(Int128 n) {
    return (n < 10 ? "0" : "") + decimalString(n);
}

// "<integer> komma <digits>" as "integer,digits".
std::optional<std::string> kommaAmount(std::string_view words) {
    const std::size_t komma = words.find("komma");
    const std::optional<Int128> integer = cardinal::words_to_number(trim(words.substr(0, komma)));
    const std::optional<std::string> digits = parse_decimal_digits(trim(words.substr(komma + 5)));
    if (!integer || !digits) return std::nullopt;
    return decimalString(*integer) + "," + *digits;
}

std::optional<std::string> scaleAmount(std::string_view text) {
    for (const auto& [word, symbol] : currencyWords) {
        if (!ends_with_word(text, word)) continue;
        const std::string_view amount = before_ending(text, word);
        if (const std::optional<std::string_view> found = ending_scale(cardinal::scale_words(), amount, leastScale, mostScale)) {
            const std::string_view scale = *found;
            const std::string_view number = before_ending(amount, scale);
            if (number.find("komma") != std::string_view::npos) {
                const std::optional<std::string> value = kommaAmount(number);
                if (!value) return std::nullopt;
                return std::string(symbol) + *value + " " + std::string(scale);
            }
            const std::optional<Int128> n = cardinal::words_to_number(number);
            if (!n) return std::nullopt;
            return std::string(symbol) + decimalString(*n) + " " + std::string(scale);
        }
    }
    return std::nullopt;
}

std::optional<std::string> kommaWithCurrency(std::string_view text) {
    if (text.find("komma") == std::string_view::npos) return std::nullopt;
    for (const auto& [word, symbol] : currencyWords) {
        if (!ends_with_word(text, word)) continue;
        const std::optional<std::string> value = kommaAmount(before_ending(text, word));
        if (!value) return std::nullopt;
        return std::string(symbol) + *value;
    }
    return std::nullopt;
}

// Step C: the amount ends with a subunit name.
std::optional<std::string> centsNamed(std::string_view text) {
    for (const Currency& currency : currencies) {
        for (const std::string_view centName : currency.centNames) {
            if (!ends_with_word(text, centName)) continue;
            const std::string_view head = before_ending(text, centName);
            const std::size_t und = head.rfind(" und ");
            if (und != std::string_view::npos) {
                const std::optional<Int128> cents = cardinal::words_to_number(trim(head.substr(und + 5)));
                if (!cents) return std::nullopt;
                const std::string_view main = trim(head.substr(0, und));
                for (const std::string_view name : currency.names) {
                    if (!ends_with_word(main, name)) continue;
                    const std::optional<Int128> amount = cardinal::words_to_number(before_ending(main, name));
                    if (!amount) return std::nullopt;
                    if (*cents <= 99) return std::string(currency.symbol) + decimalString(*amount) + "," + twoDigits(*cents);
                    return std::string(currency.symbol) + decimalString(*amount) + " und " + decimalString(*cents) + " " +
                           std::string(centName);
                }
                if (*cents > 99) continue;
            }
            for (const std::string_view name : currency.names) {
                if (name.empty()) continue;
                const std::size_t at = head.find(std::string(name) + " ");
                if (at == std::string_view::npos) continue;
                const std::optional<Int128> amount = cardinal::words_to_number(trim(head.substr(0, at)));
                const std::optional<Int128> subunits = cardinal::words_to_number(trim(head.substr(at + name.size() + 1)));
                if (!amount || !subunits) return std::nullopt;
                // A subunit count of 100 or more would change the amount after the comma.
                if (*subunits > 99) break;
                return std::string(currency.symbol) + decimalString(*amount) + "," + twoDigits(*subunits);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> currencyBetween(std::string_view text) {
    // The words with a blank each side, made once: the reader is asked about most spans.
    static const auto padded = [] {
        std::array<std::string, std::size(currencyWords)> out;
        for (std::size_t k = 0; k < out.size(); ++k) out[k] = " " + std::string(currencyWords[k].first) + " ";
        return out;
    }();
    for (std::size_t k = 0; k < padded.size(); ++k) {
        const auto& [word, symbol] = currencyWords[k];
        const std::size_t at = text.find(padded[k]);
        if (at == std::string_view::npos) continue;
        const std::optional<Int128> amount = cardinal::words_to_number(text.substr(0, at));
        const std::optional<Int128> cents = cardinal::words_to_number(text.substr(at + word.size() + 2));
        // "fünf euro hundert" is no amount with a three-digit subunit.
        if (!amount || !cents || *cents > 99) return std::nullopt;
        return std::string(symbol) + decimalString(*amount) + "," + twoDigits(*cents);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_decimal_digits(std::string_view text) {
    constexpr std::pair<std::string_view, char> digits[] = {
        {"null", '0'}, {"eins", '1'}, {"ein", '1'}, {"zwei", '2'}, {"drei", '3'},  {"vier", '4'},
        {"f\xC3\xBCnf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'}};
    std::string out;
    bool failed = false;
    forEachWord(text, [&](std::string_view word) {
        bool found = false;
        for (const auto& [written, digit] : digits) {
            if (!found && word == written) {
                out.push_back(digit);
                found = true;
            }
        }
        failed = failed || !found;
    });
    if (failed || out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> parse_simple_money(std::string_view text) {
    for (const auto& [word, symbol] : currencyWords) {
        if (!ends_with_word(text, word) || before_ending(text, word).empty()) continue;
        const std::optional<Int128> n = cardinal::words_to_number(before_ending(text, word));
        if (!n) return std::nullopt;
        return std::string(symbol) + decimalString(*n);
    }
    return std::nullopt;
}

std::optional<std::string> parse_cents_only(std::string_view text) {
    for (const std::string_view word : {"cent", "cents", "pence", "penny"}) {
        if (!ends_with_word(text, word) || before_ending(text, word).empty()) continue;
        const std::optional<Int128> c = cardinal::words_to_number(before_ending(text, word));
        if (!c) return std::nullopt;
        if (*c > 99) return decimalString(*c) + " " + std::string(word);
        return (word[0] == 'c' ? "\xE2\x82\xAC" "0," : "\xC2\xA3" "0,") + twoDigits(*c);
    }
    return std::nullopt;
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    return first_money_reading_lowered(lowered, {&scaleAmount, &kommaWithCurrency, &centsNamed, &currencyBetween,
                                      &parse_simple_money, &parse_cents_only});
}

}  // namespace verbalith::itn::de::money
