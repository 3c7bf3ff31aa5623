#include "verbalith/itn/fr/money.hpp"

#include <vector>

#include "platform/unicode/text_search.hpp"
#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"
#include "verbalith/itn/fr/decimal.hpp"

namespace verbalith::itn::fr::money {

namespace {

// An amount is said before a scale word from a million up ("trois millions d'euros").
constexpr Int128 leastScale = 1'000'000;

struct Currency {
    std::vector<std::string_view> words;
    std::string_view symbol;
    std::vector<std::string_view> subunits;
    bool subunitsAlone;
};

const std::vector<Currency>& currencies() {
    static const std::vector<Currency> table = {
        {{"euros", "euro"}, "\xE2\x82\xAC", {"centimes", "centime"}, true},
        {{"dollars", "dollar"}, "$", {}, false},
        {{"livres", "livre"}, "\xC2\xA3", {"pence"}, true},
        {{"francs suisses", "franc suisse"}, "CHF", {"centimes", "centime"}, true},
        {{"wons", "won"}, "\xE2\x82\xA9", {}, false},
        {{"yens", "yen"}, "\xC2\xA5", {}, false},
    };
    return table;
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// "5,05 €"; nothing when the subunits are no count below 100.
std::optional<std::string> withSubunits(const std::optional<std::string>& amount,
                                        const std::optional<std::string>& subunits, std::string_view symbol) {
    if (!amount || !subunits || subunits->empty() || subunits->size() > 2 || !isAsciiDigits(*subunits)) return std::nullopt;
    return *amount + "," + (subunits->size() < 2 ? "0" : "") + *subunits + " " + std::string(symbol);
}

}  // namespace

std::optional<std::string> parse_money_number(std::string_view text) {
    const std::string lower = lowercase(trim(text));
    if (lower.empty()) return std::nullopt;
    if (lower == "zero" || lower == "z\xC3\xA9ro") return std::string("0");
    if (lower.find("virgule ") != std::string::npos) return decimal::parse(lower);
    const std::optional<Int128> value = cardinal::words_to_number(lower);
    if (!value) return std::nullopt;
    const std::string digits = decimalString(*value < 0 ? -*value : *value);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && digits.size() >= 4 && (digits.size() - i) % 3 == 0) out += ' ';
        out += digits[i];
    }
    return (*value < 0 ? "-" : "") + out;
}

std::optional<std::string> parse(std::string_view span) {
    std::string text = lowercase(trim(span));
    for (const ScaleWord& scale : cardinal::scale_words()) {
        if (scale.value < leastScale) continue;
        text = platform::unicode::replacingBytes(text, "-" + std::string(scale.word), " " + std::string(scale.word));
    }
    const std::string_view t = text;
    for (const ScaleWord& large : cardinal::scale_words()) {
        if (large.value < leastScale) continue;
        const std::string_view scale = large.word;
        std::size_t at = std::string_view::npos;
        for (const char* tail : {" de ", " d'", " d\xE2\x80\x99"}) {
            at = t.find(" " + std::string(scale) + tail);
            if (at != std::string_view::npos) break;
        }
        if (at == std::string_view::npos) continue;
        const std::optional<std::string> number = parse_money_number(t.substr(0, at));
        if (number) return *number + " " + std::string(t.substr(at + 1));
        break;
    }
    for (const Currency& currency : currencies()) {
        bool applied = false;
        for (const std::string_view word : currency.words) {
            const std::string et = " " + std::string(word) + " et ";
            if (const std::size_t at = t.find(et); at != std::string_view::npos) {
                const std::string_view rest = t.substr(at + et.size());
                std::optional<std::string_view> subunitWord;
                for (const std::string_view subunit : currency.subunits) {
                    if (!subunitWord && endsWith(rest, subunit)) subunitWord = subunit;
                }
                if (subunitWord) {
                    const auto out = withSubunits(parse_money_number(t.substr(0, at)),
                                                  parse_money_number(trim(rest.substr(0, rest.size() - subunitWord->size()))),
                                                  currency.symbol);
                    if (out) return out;
                    applied = true;
                    break;
                }
                if (const std::optional<std::string> subunits = parse_money_number(rest)) {
                    const auto out = withSubunits(parse_money_number(t.substr(0, at)), subunits, currency.symbol);
                    if (out) return out;
                    applied = true;
                    break;
                }
            }
            const std::string spaced = " " + std::string(word) + " ";
            if (const std::size_t at = t.find(spaced); at != std::string_view::npos) {
                const auto out = withSubunits(parse_money_number(t.substr(0, at)),
                                              parse_money_number(t.substr(at + spaced.size())), currency.symbol);
                if (out) return out;
            }
            if (endsWith(t, " " + std::string(word))) {
                const std::string_view count = trim(t.substr(0, t.size() - word.size() - 1));
                // "un livre" is a book: the pound is "une livre".
                if (currency.symbol == "\xC2\xA3" && word == "livre" && count.ends_with("un") &&
                    (count.size() == 2 || count[count.size() - 3] == ' ')) {
                    break;
                }
                const std::optional<std::string> amount = parse_money_number(count);
                if (amount) return *amount + " " + std::string(currency.symbol);
                applied = true;
                break;
            }
        }
        if (applied || !currency.subunitsAlone) continue;
        for (const std::string_view subunit : currency.subunits) {
            if (!endsWith(t, " " + std::string(subunit))) continue;
            const std::optional<Int128> count = cardinal::words_to_number(trim(t.substr(0, t.size() - subunit.size() - 1)));
            if (!count || *count >= 100) continue;
            return "0," + std::string(*count < 10 ? "0" : "") + decimalString(*count) + " " + std::string(currency.symbol);
        }
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::fr::money
