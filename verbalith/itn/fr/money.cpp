#include "verbalith/itn/fr/money.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <utility>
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

namespace {

// What `parse` looks for, built once: every window of a sentence is asked.
struct Needles {
    std::vector<std::pair<std::string, std::string>> scaleHyphens;  // "-millions" read as " millions"
    std::vector<std::array<std::string, 3>> scaleOf;                // " millions de ", " millions d'", " millions d’"
    std::vector<Int128> scaleValues;                                // of each scaleOf
    struct Word {
        std::string_view word;
        std::string et, spaced, ending;  // " euros et ", " euros ", " euros"
    };
    std::vector<std::vector<Word>> words;            // per currency
    std::vector<std::string> shared;                 // per currency: what its words' endings open with (" euro")
    std::vector<std::vector<std::string>> subunits;  // per currency: " centimes"
};

const Needles& needles() {
    static const Needles built = [] {
        Needles n;
        for (const ScaleWord& scale : cardinal::scale_words()) {
            if (scale.value < leastScale) continue;
            const std::string word(scale.word);
            n.scaleHyphens.emplace_back("-" + word, " " + word);
            n.scaleOf.push_back({" " + word + " de ", " " + word + " d'", " " + word + " d\xE2\x80\x99"});
            n.scaleValues.push_back(scale.value);
        }
        for (const Currency& currency : currencies()) {
            std::vector<Needles::Word> words;
            for (const std::string_view word : currency.words) {
                const std::string w(word);
                words.push_back({word, " " + w + " et ", " " + w + " ", " " + w});
            }
            std::string shared = words.empty() ? std::string() : words.front().ending;
            for (const Needles::Word& said : words) {
                const auto differ = std::mismatch(shared.begin(), shared.end(), said.ending.begin(), said.ending.end());
                shared.erase(differ.first, shared.end());
            }
            n.shared.push_back(std::move(shared));
            n.words.push_back(std::move(words));
            std::vector<std::string> subunits;
            for (const std::string_view subunit : currency.subunits) subunits.push_back(" " + std::string(subunit));
            n.subunits.push_back(std::move(subunits));
        }
        return n;
    }();
    return built;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const Needles& needle = needles();
    std::string text(trim(lowered));
    if (text.find('-') != std::string::npos) {
        for (const auto& [hyphened, spaced] : needle.scaleHyphens) text = platform::unicode::replacingBytes(text, hyphened, spaced);
    }
    const std::string_view t = text;
    // Every scale word from a million up holds "illi": most windows hold none.
    const bool scaled = t.find("illi") != std::string_view::npos;
    for (std::size_t k = 0; scaled && k < needle.scaleOf.size(); ++k) {
        std::size_t at = std::string_view::npos;
        for (const std::string& tail : needle.scaleOf[k]) {
            at = t.find(tail);
            if (at != std::string_view::npos) break;
        }
        if (at == std::string_view::npos) continue;
        // "un milliard deux cent millions de dollars": a count as large as the scale closes
        // a longer number.
        if (const std::optional<Int128> count = cardinal::words_to_number(lowercase(trim(t.substr(0, at))));
            count && *count >= needle.scaleValues[k])
            break;
        const std::optional<std::string> number = parse_money_number(t.substr(0, at));
        if (number) return *number + " " + std::string(t.substr(at + 1));
        break;
    }
    const std::vector<Currency>& all = currencies();
    for (std::size_t c = 0; c < all.size(); ++c) {
        const Currency& currency = all[c];
        bool applied = false;
        // A window without what the words open with holds none of them (" euro" for both).
        const std::span<const Needles::Word> words = t.find(needle.shared[c]) != std::string_view::npos
                                                         ? std::span<const Needles::Word>(needle.words[c])
                                                         : std::span<const Needles::Word>();
        for (const Needles::Word& said : words) {
            // " euros et " and " euros " begin with " euros": a window without it is no sum of them.
            if (t.find(said.ending) == std::string_view::npos) continue;
            const std::string_view word = said.word;
            const std::string& et = said.et;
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
            const std::string& spaced = said.spaced;
            if (const std::size_t at = t.find(spaced); at != std::string_view::npos) {
                const auto out = withSubunits(parse_money_number(t.substr(0, at)),
                                              parse_money_number(t.substr(at + spaced.size())), currency.symbol);
                if (out) return out;
            }
            if (endsWith(t, said.ending)) {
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
        for (std::size_t u = 0; u < currency.subunits.size(); ++u) {
            const std::string_view subunit = currency.subunits[u];
            if (!endsWith(t, needle.subunits[c][u])) continue;
            const std::optional<Int128> count = cardinal::words_to_number(trim(t.substr(0, t.size() - subunit.size() - 1)));
            if (!count || *count >= 100) continue;
            return "0," + std::string(*count < 10 ? "0" : "") + decimalString(*count) + " " + std::string(currency.symbol);
        }
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::fr::money
