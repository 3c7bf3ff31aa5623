#include "verbalith/itn/es/money.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/money_phrases.hpp"
#include "verbalith/itn/shared/number_runs.hpp"
#include "verbalith/itn/es/cardinal.hpp"

namespace verbalith::itn::es::money {

namespace {

struct Currency {
    std::vector<std::string_view> names;
    std::string_view symbol;
    std::vector<std::string_view> subunits;
};

const std::vector<Currency>& currencies() {
    static const std::vector<Currency> table = {
        {{"d\xC3\xB3lares estadounidenses", "d\xC3\xB3lares americanos"}, "US$", {"centavos", "centavo"}},
        {{"pesos mexicanos", "peso mexicano"}, "Mex$", {"centavos", "centavo"}},
        {{"d\xC3\xB3lar", "d\xC3\xB3lares"}, "$", {"centavos", "centavo", "c\xC3\xA9ntimos", "c\xC3\xA9ntimo"}},
        {{"euro", "euros"}, "\xE2\x82\xAC", {"centavos", "centavo", "c\xC3\xA9ntimos", "c\xC3\xA9ntimo"}},
        {{"peso", "pesos"}, "$", {"centavos", "centavo"}},
        {{"yen", "yenes"}, "\xC2\xA5", {"centavos", "centavo"}},
        {{"peseta", "pesetas"}, "\xE2\x82\xA7", {}},
        {{"col\xC3\xB3n", "colones"}, "\xE2\x82\xA1", {}},
        {{"won", "wones"}, "\xE2\x82\xA9", {"chon", "chones"}},
        {{"quetzal", "quetzales"}, "q", {}},
    };
    return table;
}

// The patterns each currency name is looked for in, built once: every window of a
// sentence is asked.
struct NamePatterns {
    std::string andMore;               // " euros y "
    std::string ofName;                // "de euros"
    std::string between;               // " euros "
    std::string withCents;             // " euros con "
    std::array<std::string, 3> joints; // "euros y ", "euros con ", "euros "
};

const std::vector<std::vector<NamePatterns>>& namePatterns() {
    static const std::vector<std::vector<NamePatterns>> table = [] {
        std::vector<std::vector<NamePatterns>> out;
        for (const Currency& c : currencies()) {
            std::vector<NamePatterns> names;
            for (const std::string_view name : c.names) {
                const std::string n(name);
                names.push_back({" " + n + " y ", "de " + n, " " + n + " ", " " + n + " con ", {n + " y ", n + " con ", n + " "}});
            }
            out.push_back(std::move(names));
        }
        return out;
    }();
    return table;
}

// The scale words an amount is said before ("tres millones de euros").
constexpr Int128 leastScale = 1'000'000;
constexpr Int128 mostScale = leastScale * leastScale;

std::optional<Int128> number(std::string_view words) {
    return cardinal::words_to_number(trim(words));
}

// "€5,20": the subunits below 100 in two digits.
std::optional<std::string> withCents(std::string_view symbol, Int128 amount, Int128 cents) {
    if (cents < 0 || cents > 99) return std::nullopt;
    return std::string(symbol) + decimalString(amount) + "," + (cents < 10 ? "0" : "") + decimalString(cents);
}

std::optional<std::string> twoAmounts(std::string_view text) {
    // Every pattern below holds " y ": most spans have none, and one search spares a search per name.
    if (text.find(" y ") == std::string_view::npos) return std::nullopt;
    const std::vector<Currency>& all = currencies();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Currency& c = all[k];
        for (std::size_t m = 0; m < c.names.size(); ++m) {
            const std::string_view name = c.names[m];
            const std::string& pattern = namePatterns()[k][m].andMore;
            const std::size_t at = text.find(pattern);
            if (at == std::string_view::npos || !ends_with_word(text, name) || at + pattern.size() > text.size() - name.size()) {
                continue;
            }
            const std::string_view middle = text.substr(at + pattern.size(), text.size() - name.size() - at - pattern.size());
            const std::optional<Int128> first = number(text.substr(0, at)), second = number(middle);
            if (!first || !second) return std::nullopt;
            return std::string(c.symbol) + decimalString(*first) + " y " + std::string(c.symbol) + decimalString(*second);
        }
    }
    return std::nullopt;
}

std::optional<std::string> scaleOfCurrency(std::string_view text) {
    const std::vector<Currency>& all = currencies();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Currency& c = all[k];
        for (std::size_t m = 0; m < c.names.size(); ++m) {
            const std::string& suffix = namePatterns()[k][m].ofName;
            if (!ends_with_word(text, suffix)) continue;
            const std::string_view amount = before_ending(text, suffix);
            if (const std::optional<std::string_view> found = ending_scale(cardinal::scale_words(), amount, leastScale, mostScale)) {
                const std::string_view scale = *found;
                const std::string_view words = before_ending(amount, scale);
                const std::size_t point = words.find(" punto ");
                if (point == std::string_view::npos) {
                    const std::optional<Int128> n = number(words);
                    if (!n) return std::nullopt;
                    return std::string(c.symbol) + decimalString(*n) + " " + std::string(scale);
                }
                const std::optional<Int128> integer = number(words.substr(0, point));
                if (!integer) return std::nullopt;
                std::string digits;
                bool failed = false;
                forEachWord(words.substr(point + 7), [&](std::string_view word) {
                    if (const std::optional<std::int64_t> d = cardinal::word_to_digit(word); d && word != "una") {
                        digits += std::to_string(*d);
                    } else if (const std::optional<Int128> n = cardinal::words_to_number(word)) {
                        digits += decimalString(*n);
                    } else {
                        failed = true;
                    }
                });
                if (failed || digits.empty()) return std::nullopt;
                return std::string(c.symbol) + decimalString(*integer) + "." + digits + " " + std::string(scale);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> largeAmount(std::string_view text) {
    for (const Currency& c : currencies()) {
        for (const std::string_view name : c.names) {
            if (!ends_with_word(text, name)) continue;
            const std::string_view amount = before_ending(text, name);
            if (amount.empty()) continue;
            bool scaled = false;
            for (const ScaleWord& scale : cardinal::scale_words()) {
                scaled = scaled || (scale.value <= mostScale && amount.find(scale.word) != std::string_view::npos);
            }
            if (!scaled) continue;
            const std::optional<Int128> n = number(amount);
            if (!n) return std::nullopt;
            if (*n > 999) return std::string(c.symbol) + decimalString(*n);
        }
    }
    return std::nullopt;
}

std::optional<std::string> centsNamed(std::string_view text) {
    const std::vector<Currency>& all = currencies();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Currency& c = all[k];
        for (const std::string_view subunit : c.subunits) {
            if (!ends_with_word(text, subunit)) continue;
            const std::string_view head = before_ending(text, subunit);
            for (std::size_t m = 0; m < c.names.size(); ++m) {
                for (const std::string& pattern : namePatterns()[k][m].joints) {
                    const std::size_t at = head.find(pattern);
                    if (at == std::string_view::npos) continue;
                    const std::optional<Int128> amount = number(head.substr(0, at));
                    const std::optional<Int128> cents = number(head.substr(at + pattern.size()));
                    if (!amount || !cents) return std::nullopt;
                    return withCents(c.symbol, *amount, *cents);
                }
            }
        }
    }
    return std::nullopt;
}

// Whether a word between two spaces is the first word of a currency's name: the names are
// looked for with a space on each side, and one pass over the words spares a search of the
// window per name, which every window of a sentence was given.
bool saysACurrencyBetweenSpaces(std::string_view text) {
    static const std::vector<std::string_view> firstWords = [] {
        std::vector<std::string_view> out;
        for (const Currency& c : currencies())
            for (const std::string_view name : c.names) out.push_back(name.substr(0, name.find(' ')));
        return out;
    }();
    for (std::size_t space = text.find(' '); space != std::string_view::npos;) {
        const std::size_t next = text.find(' ', space + 1);
        if (next == std::string_view::npos) return false;
        const std::string_view word = text.substr(space + 1, next - space - 1);
        if (std::find(firstWords.begin(), firstWords.end(), word) != firstWords.end()) return true;
        space = next;
    }
    return false;
}

std::optional<std::string> currencyBetween(std::string_view text) {
    if (!saysACurrencyBetweenSpaces(text)) return std::nullopt;
    const std::vector<Currency>& all = currencies();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Currency& c = all[k];
        for (std::size_t m = 0; m < c.names.size(); ++m) {
            const std::string& pattern = namePatterns()[k][m].between;
            const std::size_t at = text.find(pattern);
            if (at == std::string_view::npos) continue;
            const std::string_view cents = text.substr(at + pattern.size());
            bool named = false;
            for (const std::string_view subunit : c.subunits) named = named || ends_with_word(cents, subunit);
            if (named) continue;
            const std::optional<Int128> amount = number(text.substr(0, at)), count = number(cents);
            if (!amount || !count) return std::nullopt;
            return withCents(c.symbol, *amount, *count);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_con_amount(std::string_view text) {
    // Every pattern below ends in " con ": one search spares a search per name.
    if (text.find(" con ") == std::string_view::npos) return std::nullopt;
    const std::vector<Currency>& all = currencies();
    for (std::size_t k = 0; k < all.size(); ++k) {
        const Currency& c = all[k];
        for (std::size_t m = 0; m < c.names.size(); ++m) {
            const std::string& pattern = namePatterns()[k][m].withCents;
            const std::size_t at = text.find(pattern);
            if (at == std::string_view::npos) continue;
            // "un", "una", "veintiún" stand before a noun, never as the cents alone: "cuarenta
            // euros con un quince por ciento" is no 40.01, "veinte euros con una tarjeta" no 20.01.
            const std::string_view centsText = text.substr(at + pattern.size());
            if (centsText.ends_with(" un") || centsText.ends_with(" una") || centsText == "un" || centsText == "una" ||
                centsText.ends_with("\xC3\xBAn"))
                return std::nullopt;
            const std::optional<Int128> amount = number(text.substr(0, at));
            const std::optional<Int128> cents = number(centsText);
            if (!amount || !cents) return std::nullopt;
            return withCents(c.symbol, *amount, *cents);
        }
    }
    return std::nullopt;
}

std::optional<std::string> parse_simple(std::string_view text) {
    for (const Currency& c : currencies()) {
        for (const std::string_view name : c.names) {
            if (!ends_with_word(text, name) || before_ending(text, name).empty()) continue;
            const std::optional<Int128> n = number(before_ending(text, name));
            if (!n) return std::nullopt;
            return std::string(c.symbol) + decimalString(*n);
        }
    }
    return std::nullopt;
}

std::optional<std::string> parse_cents_only(std::string_view text) {
    for (const std::string_view word : {"centavos", "centavo", "c\xC3\xA9ntimos", "c\xC3\xA9ntimo"}) {
        if (!ends_with_word(text, word) || before_ending(text, word).empty()) continue;
        const std::optional<Int128> c = number(before_ending(text, word));
        if (!c) return std::nullopt;
        return withCents(word.starts_with("centav") ? "$" : "\xE2\x82\xAC", 0, *c);
    }
    return std::nullopt;
}

std::optional<std::string> parse_subunit_only(std::string_view text) {
    for (const Currency& c : currencies()) {
        for (const std::string_view subunit : c.subunits) {
            if (!ends_with_word(text, subunit) || before_ending(text, subunit).empty()) continue;
            const std::optional<Int128> n = number(before_ending(text, subunit));
            if (!n) return std::nullopt;
            return withCents(c.symbol, 0, *n);
        }
    }
    return std::nullopt;
}

namespace {
std::optional<std::string> debit(std::string_view text);
}  // namespace

std::optional<std::string> parse_with_accents(std::string_view span) {
    std::optional<std::string> out = first_money_reading(span, {&twoAmounts, &scaleOfCurrency, &largeAmount, &centsNamed, &currencyBetween,
                                                                &parse_con_amount, &parse_simple, &parse_cents_only, &parse_subunit_only});
    const std::string_view text = trim(span);
    if (out || text.empty() || (text[0] != 'm' && text[0] != 'M')) return out;
    return debit(lowercase(text));
}

namespace {

// "menos cuarenta y cinco euros con veinte centimos": a debit is written "-€45,20", as a
// ledger does; the minus of a bare number or of cents alone was written apart from them.
// Asked last, of a lowercased text: no other reading holds a leading "menos".
std::optional<std::string> debit(std::string_view text) {
    if (text.size() <= 6 || text[0] != 'm' || !text.starts_with("menos ")) return std::nullopt;
    const std::string_view rest = trim(text.substr(6));
    if (rest.starts_with("menos ")) return std::nullopt;
    std::optional<std::string> amount = parse_with_accents(rest);
    if (amount && !amount->empty() && (amount->front() == '$' || static_cast<unsigned char>(amount->front()) >= 0x80)) return "-" + *amount;
    return std::nullopt;
}

}  // namespace

bool holds_plain_names(std::string_view text) {
    return text.find("dolar") != std::string_view::npos || text.find("centimo") != std::string_view::npos;
}

std::optional<std::string> parse(std::string_view span) {
    // The way there says "dolares" and "centimos" without their accents: read with them.
    // Two searches here cost less than two more names in every search below.
    if (!holds_plain_names(span)) return parse_with_accents(span);
    std::string accented(span);
    for (const auto& [plain, own] : {std::pair<std::string_view, std::string_view>{"dolar", "d\xC3\xB3lar"}, {"centimo", "c\xC3\xA9ntimo"}}) {
        for (std::size_t at = accented.find(plain); at != std::string::npos; at = accented.find(plain, at + own.size()))
            accented.replace(at, plain.size(), own);
    }
    return parse_with_accents(accented);
}

namespace {

template <std::optional<std::string> (*Read)(std::string_view)>
std::optional<std::string> inSentence(std::string_view span) {
    // A capitalised currency name is a name ("Colón"), unless the whole span is written
    // in capitals word by word, its number too ("Doce Dólares Y Cinco Céntimos").
    // Most windows hold no capital at all: one look at the bytes spares both walks.
    if (std::none_of(span.begin(), span.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return Read(span);
    bool titled = true;
    forEachWord(span, [&](std::string_view word) {
        titled = titled && !word.empty() && ((word[0] >= 'A' && word[0] <= 'Z') || word == "y" || word == "de" || word == "con");
    });
    if (titled) return Read(span);
    bool named = false;
    forEachWord(span, [&](std::string_view word) {
        if (named || word.empty() || word[0] < 'A' || word[0] > 'Z') return;
        const std::string lowered = lowercase(word);
        for (const Currency& c : currencies()) {
            for (const std::string_view name : c.names) named = named || name == lowered;
        }
    });
    if (named) return std::nullopt;
    return Read(span);
}

}  // namespace

std::optional<std::string> parse_in_sentence(std::string_view span) {
    return inSentence<&parse>(span);
}

std::optional<std::string> parse_in_sentence_with_accents(std::string_view span) {
    return inSentence<&parse_with_accents>(span);
}

void keep_currency_nouns(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    // "una moneda de un colón", "más de un colón": the words that make "de un colón" a sum.
    static constexpr std::string_view sums[] = {
        "moneda", "monedas", "billete", "billetes", "precio", "valor", "costo", "coste", "monto", "importe",
        "pago", "multa", "tarifa", "suma", "cambio", "aumento", "subida", "descuento", "cuota", "impuesto",
        "propina", "sueldo", "salario", "deuda", "ahorro", "m\xC3\xA1s", "menos", "cerca", "alrededor"};
    // "cuesta un peso por kilo", "pagué un colón por el pan": after these the name is a sum
    // whatever follows it.
    static constexpr std::string_view payments[] = {"cuesta", "cuestan", "cost\xC3\xB3", "vale",  "valen", "pagu\xC3\xA9",
                                                    "pag\xC3\xB3", "pagar",  "paga",        "cobra", "cobr\xC3\xB3", "debe"};
    const std::size_t before = runs.size();
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        // The names that are nouns too: the organ, the weight ("un peso del punto").
        const std::string_view name = pretokens[k].text;
        if (name.size() < 4 || name.size() > 6) continue;
        const std::string lowered = lowercase(name);
        if ((lowered != "col\xC3\xB3n" && lowered != "peso") || lowercase(pretokens[k - 1].text) != "un") continue;
        const bool last = k + 1 == pretokens.size();
        const std::string next = last ? std::string() : lowercase(pretokens[k + 1].text);
        const auto isNumber = [](const std::string& word) { return cardinal::number_rules().isNumberWord(word); };
        const bool paid = k >= 2 && std::find(std::begin(payments), std::end(payments), lowercase(pretokens[k - 2].text)) != std::end(payments);
        // "un colón con cincuenta" is 1.50; "un colón con pólipos" the organ.
        const bool withWhat = next == "con" && k + 2 < pretokens.size() && !isNumber(lowercase(pretokens[k + 2].text));
        // "un peso de cero", "un peso de 2 kg": a measure of it follows.
        const bool measured = next == "de" && k + 2 < pretokens.size() &&
                              (isNumber(lowercase(pretokens[k + 2].text)) ||
                               (!pretokens[k + 2].text.empty() && pretokens[k + 2].text[0] >= '0' && pretokens[k + 2].text[0] <= '9'));
        // "un peso de la balanza", "un peso de sus hombros": the weight of something named.
        static constexpr std::string_view determiners[] = {"la", "las", "el", "los", "su", "sus", "este", "esta", "estos",
                                                           "estas", "ese", "esa", "mi", "mis", "tu", "tus", "cada", "nuestro", "nuestra"};
        const bool ofSomething = next == "de" && k + 2 < pretokens.size() &&
                                 std::find(std::begin(determiners), std::end(determiners), lowercase(pretokens[k + 2].text)) !=
                                     std::end(determiners);
        const bool describes = !paid && (withWhat || measured || ofSomething ||
                                         (!next.empty() && static_cast<unsigned char>(next[0]) >= 'a' && next != "de" && next != "y" &&
                                          next != "con" && !isNumber(next)));
        // Closing its phrase after a noun and "de" ("la biopsia de un colón."), it is
        // the organ unless the noun is one of a sum.
        const bool sentenceEnds = last || (next.size() == 1 && (next == "." || next == "," || next == ";" || next == ")"));
        const bool ofNoun = sentenceEnds && k >= 3 && lowercase(pretokens[k - 2].text) == "de" &&
                            std::find(std::begin(sums), std::end(sums), lowercase(pretokens[k - 3].text)) == std::end(sums) &&
                            !isNumber(lowercase(pretokens[k - 3].text));
        if ((!describes && !ofNoun) || inRun(k - 1) || inRun(k)) continue;
        if (!last && inRun(k + 1)) {
            // "un peso del punto": the words after it were kept already; the name joins them.
            const auto kept = std::find_if(runs.begin(), runs.end(), [k](const WholeRun& r) { return r.begin == k + 1; });
            if (describes && kept != runs.end()) kept->begin = k - 1;
            continue;
        }
        runs.push_back(describes ? WholeRun{k - 1, k + 2} : WholeRun{k - 2, k + 1});
    }
    if (runs.size() != before) {
        std::sort(runs.begin(), runs.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
    }
}

}  // namespace verbalith::itn::es::money
