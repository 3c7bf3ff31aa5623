#include "verbalith/tn/en/money.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/en/number_words.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"
#include "verbalith/tn/en/whitelist.hpp"

namespace verbalith::tn::en {

std::string amount_words(std::int64_t n) {
    if (n < 1) return number_to_words(n);
    if (n < 1000) return *number_to_words_and(static_cast<UInt128>(n));
    const std::int64_t r = n % 1000;
    const std::string head = number_to_words(n - r);
    if (r == 0) return head;
    if (r > 99) return head + " " + *number_to_words_and(static_cast<UInt128>(r));
    return head + " and " + number_to_words(r);
}

}  // namespace verbalith::tn::en

namespace verbalith::tn::en::money {

namespace {

struct Currency {
    std::string_view symbol, singular, plural, subunit, subunits;
};
// "US$" before "$": the longer symbol wins.
constexpr Currency currencies[] = {
    {"US$", "us dollar", "us dollars", "cent", "cents"}, {"$", "dollar", "dollars", "cent", "cents"},
    {"\xE2\x82\xAC", "euro", "euros", "cent", "cents"},   {"\xC2\xA3", "pound", "pounds", "penny", "pence"},
    {"\xC2\xA5", "yen", "yen", "sen", "sen"},             {"\xE2\x82\xA9", "won", "won", "jeon", "jeon"},
};

struct Pair {
    std::string_view written, spoken;
};
constexpr Pair rateUnits[] = {{"d", "day"},   {"mo", "month"}, {"yr", "year"},  {"wk", "week"},
                              {"hr", "hour"}, {"sec", "second"}, {"min", "minute"}};
constexpr std::string_view scaleWords[] = {"trillion", "billion", "million", "thousand"};
constexpr Pair scaleLetters[] = {{"b", "billion"}, {"k", "thousand"}, {"m", "million"}, {"t", "trillion"}};

// A digit at least: "$." at a sentence's end ("costs 60 $.") is the sign and the full
// stop, which were read as "zero dollars".
bool isAmountText(std::string_view text) {
    bool digit = false;
    for (const char c : text) {
        if (!(c >= '0' && c <= '9') && c != ',' && c != '.') return false;
        digit = digit || (c >= '0' && c <= '9');
    }
    return digit;
}

std::optional<std::string> scaled(std::string_view number, std::string_view scale, const Currency& currency) {
    const std::string tail = " " + std::string(scale) + " " + std::string(currency.plural);
    const std::size_t point = number.find('.');
    if (point != std::string_view::npos) {
        const std::optional<std::int64_t> whole = parse_int64_digits(number.substr(0, point));
        if (!whole) return std::nullopt;
        return number_to_words(*whole) + " point " + spell_digits(number.substr(point + 1)) + tail;
    }
    const std::optional<std::int64_t> value = parse_int64_digits(remove_commas(number));
    if (!value) return std::nullopt;
    return number_to_words(*value) + tail;
}

std::optional<std::string> unscaled(std::string_view amount, const Currency& currency) {
    if (!isAmountText(amount)) return std::nullopt;
    const std::size_t point = amount.find('.');
    if (point == std::string_view::npos) {
        const std::optional<std::int64_t> value = parse_int64_digits(remove_commas(amount));
        if (!value) return std::nullopt;
        return amount_words(*value) + " " + std::string(*value == 1 ? currency.singular : currency.plural);
    }
    const std::string wholeText = remove_commas(amount.substr(0, point));
    std::string_view fraction = amount.substr(point + 1);
    const std::size_t significant = fraction.find_last_not_of('0') + 1;  // npos + 1 is 0
    if (significant >= 3) {
        const std::string digits = spell_digits(fraction);
        if (wholeText.empty()) return "point " + digits + " " + std::string(currency.plural);
        const std::optional<std::int64_t> whole = parse_int64_digits(wholeText);
        if (!whole) return std::nullopt;
        return amount_words(*whole) + " point " + digits + " " + std::string(currency.plural);
    }
    const std::optional<std::int64_t> whole = wholeText.empty() ? 0 : parse_int64_digits(wholeText);
    if (!whole) return std::nullopt;
    fraction = fraction.substr(0, significant);
    if (!isAsciiDigits(fraction)) return std::nullopt;
    std::int64_t subunits = 0;
    if (fraction.size() == 1) subunits = (fraction[0] - '0') * 10;
    if (fraction.size() == 2) subunits = (fraction[0] - '0') * 10 + (fraction[1] - '0');
    if (*whole == 0 && subunits == 0) return "zero " + std::string(currency.plural);
    const std::string main = *whole == 1 ? "one " + std::string(currency.singular)
                                         : amount_words(*whole) + " " + std::string(currency.plural);
    const std::string sub = subunits == 1 ? "one " + std::string(currency.subunit)
                                          : amount_words(subunits) + " " + std::string(currency.subunits);
    if (*whole == 0) return sub;
    if (subunits == 0) return main;
    return main + " " + sub;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    if (trimmed.empty()) return std::nullopt;
    // Every amount here opens with its currency's symbol ("US$", "$", "€", "£", ...), and a
    // sentence's windows mostly open with a word or a digit.
    if (const char first = trimmed[0]; first != 'U' && first != '$' && first != '\xE2' && first != '\xC2') return std::nullopt;
    if (const std::size_t slash = trimmed.find('/'); slash != std::string_view::npos) {
        const std::string_view unit = trim(trimmed.substr(slash + 1));
        for (const Pair& rate : rateUnits) {
            if (unit != rate.written) continue;
            if (std::optional<std::string> amount = parse(trim(trimmed.substr(0, slash)))) {
                return *amount + " per " + std::string(rate.spoken);
            }
        }
    }
    const Currency* currency = nullptr;
    for (const Currency& candidate : currencies) {
        if (trimmed.starts_with(candidate.symbol)) {
            currency = &candidate;
            break;
        }
    }
    if (!currency) return std::nullopt;
    const std::string_view amount = trim(trimmed.substr(currency->symbol.size()));
    if (amount.empty()) return std::nullopt;
    for (const std::string_view word : scaleWords) {
        if (!amount.ends_with(word)) continue;
        const std::string_view number = trim_end(amount.substr(0, amount.size() - word.size()));
        if (!number.empty() && isAmountText(number)) return scaled(number, word, *currency);
    }
    for (const Pair& letter : scaleLetters) {
        const char last = amount.back();
        if (last != letter.written[0] && last != letter.written[0] - 'a' + 'A') continue;
        const std::string_view number = trim_end(amount.substr(0, amount.size() - 1));
        if (!number.empty() && isAmountText(number)) return scaled(number, letter.spoken, *currency);
    }
    return unscaled(amount, *currency);
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    // Most of a sentence's windows open with a word.
    // A sign before an amount ("-500€", "+$20") is said by the sentence's pass before the
    // windows, which hands the amount on unsigned.
    if (span.size() < 2 || !isAsciiDigit(span[0])) return parse(span);
    const std::string_view trimmed = trim(span);
    // Much of Europe writes the currency after the amount ("25€", "31.2$").
    // Each symbol ends in "$" or a byte of a longer character.
    if (const char last = trimmed.back(); isAsciiDigit(trimmed[0]) && (last == '$' || static_cast<unsigned char>(last) >= 0x80)) {
        for (const Currency& currency : currencies) {
            if (!trimmed.ends_with(currency.symbol)) continue;
            const std::string_view amount = trimmed.substr(0, trimmed.size() - currency.symbol.size());
            return isAsciiDigit(amount.back()) ? unscaled(amount, currency) : std::nullopt;
        }
    }
    return parse(trimmed);
}

}  // namespace verbalith::tn::en::money
