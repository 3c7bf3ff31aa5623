#include "verbalith/itn/es/fraction.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::es::fraction {

namespace {

constexpr std::pair<std::string_view, int> denominators[] = {
    {"medio", 2}, {"media", 2}, {"medios", 2}, {"medias", 2}, {"tercio", 3}, {"tercios", 3},
    {"cuarto", 4}, {"cuarta", 4}, {"cuartos", 4}, {"cuartas", 4}, {"quinto", 5}, {"quinta", 5},
    {"quintos", 5}, {"quintas", 5}, {"sexto", 6}, {"sextos", 6}, {"s\xC3\xA9ptimo", 7}, {"s\xC3\xA9ptimos", 7},
    {"octavo", 8}, {"octavos", 8}, {"noveno", 9}, {"novenos", 9}, {"d\xC3\xA9" "cimo", 10}, {"d\xC3\xA9" "cimos", 10},
    {"onceavo", 11}, {"onceavos", 11}, {"doceavo", 12}, {"doceavos", 12}, {"treceavo", 13}, {"treceavos", 13},
    {"catorceavo", 14}, {"catorceavos", 14}, {"quinceavo", 15}, {"quinceavos", 15}, {"dieciseisavo", 16},
    {"dieciseisavos", 16}, {"diecisieteavo", 17}, {"diecisieteavos", 17}, {"dieciochoavo", 18},
    {"dieciochoavos", 18}, {"diecinueveavo", 19}, {"diecinueveavos", 19}, {"veinteavo", 20}, {"veinteavos", 20},
    {"vig\xC3\xA9simo", 20}, {"vig\xC3\xA9simos", 20}, {"treintavo", 30}, {"treintavos", 30}, {"cuarentavo", 40},
    {"cuarentavos", 40}, {"cincuentavo", 50}, {"cincuentavos", 50},
};

std::optional<Int128> denominatorOf(std::string_view word) {
    for (const auto& [written, value] : denominators) {
        if (word == written) return value;
    }
    std::string_view stem;
    for (const std::string_view ending : {"avos", "avo", "avas", "ava"}) {
        if (word.size() >= ending.size() && word.substr(word.size() - ending.size()) == ending) {
            stem = word.substr(0, word.size() - ending.size());
            break;
        }
    }
    if (stem.empty()) return std::nullopt;
    if (stem == "cuarentiun") return 41;
    if (stem == "treintaiun" || stem == "treintaun") return 31;
    if (stem == "cientoun") return 101;
    std::optional<Int128> unit;
    if (stem.substr(0, 6) == "ciento") {
        unit = parse_denom_unit(stem.substr(6));
    } else if (stem.size() >= 5 && stem.substr(0, 4) == "cien") {
        unit = parse_denom_unit(stem.substr(4));
    }
    if (!unit) return std::nullopt;
    return 100 + *unit;
}

}  // namespace

std::optional<Int128> parse_denom_unit(std::string_view word) {
    if (word == "un" || word == "uno" || word == "una") return 1;
    constexpr std::string_view units[] = {"dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    for (int i = 0; i < 8; ++i) {
        if (word == units[i]) return i + 2;
    }
    return std::nullopt;
}

std::optional<std::string> parse_simple_fraction(std::string_view text) {
    std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 2) return std::nullopt;
    const std::optional<Int128> denominator = denominatorOf(words.back());
    // "mil y cuarto", "cien y media": a count and a half or a quarter, not its fraction.
    if (!denominator || words[words.size() - 2] == "y") return std::nullopt;
    std::string top;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) top += (top.empty() ? "" : " ") + std::string(words[i]);
    const std::optional<Int128> numerator =
        top == "un" || top == "una" || top == "uno" ? std::optional<Int128>(1) : cardinal::words_to_number(top);
    if (!numerator) return std::nullopt;
    return decimalString(*numerator) + "/" + decimalString(*denominator);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    std::string_view text = trim(std::string_view(lowered));
    for (const std::string_view word : {"media", "un medio", "una media", "un cuarto", "un tercio", "una cuarta"}) {
        if (text == word) return std::string(text);
    }
    std::string sign;
    if (text.size() >= 6 && text.substr(0, 6) == "menos ") {
        sign = "-";
        text.remove_prefix(6);
    }
    if (const std::size_t y = text.find(" y "); y != std::string_view::npos) {
        const std::optional<std::string> part = parse_simple_fraction(text.substr(y + 3));
        const std::optional<Int128> whole = cardinal::words_to_number(text.substr(0, y));
        if (part && whole) return sign + decimalString(*whole) + " " + *part;
    }
    if (const std::optional<std::string> simple = parse_simple_fraction(text)) return sign + *simple;
    return std::nullopt;
}

std::optional<std::string> parse_in_sentence(std::string_view span) {
    const std::string_view text = trim(span);
    if (text.size() > 7 && (text.ends_with(" medias") || text.ends_with(" Medias") || text.ends_with(" MEDIAS"))) return std::nullopt;
    return parse(span);
}

void keep_noun_means(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view after[] = {"de", "del", "para", "que"};
    for (std::size_t k = 1; k + 1 < pretokens.size(); ++k) {
        // Asked of every word: the length first, before any lower-casing.
        if (pretokens[k].text.size() != 6 || lowercase(pretokens[k].text) != "medios") continue;
        const std::string next = lowercase(pretokens[k + 1].text);
        if (std::find(std::begin(after), std::end(after), next) == std::end(after)) continue;
        // The noun and the word after it become one run: no window ends between them.
        const bool counted = std::any_of(runs.begin(), runs.end(), [k](const WholeRun& r) { return r.begin < k && k <= r.end; });
        if (counted) claim_run(runs, k, k + 2);
    }
}

}  // namespace verbalith::itn::es::fraction
