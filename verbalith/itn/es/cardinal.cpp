#include "verbalith/itn/es/cardinal.hpp"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/number_runs.hpp"
#include "verbalith/itn/shared/spoken_range.hpp"

namespace verbalith::itn::es::cardinal {

using Table = std::unordered_map<std::string_view, std::int64_t>;

const Table& ONES() {
    static const Table table = {
        {"cero", 0},         {"uno", 1},           {"un", 1},          {"una", 1},           {"dos", 2},
        {"tres", 3},         {"cuatro", 4},        {"cinco", 5},       {"seis", 6},          {"siete", 7},
        {"ocho", 8},         {"nueve", 9},         {"diez", 10},       {"once", 11},         {"doce", 12},
        {"trece", 13},       {"catorce", 14},      {"quince", 15},     {"diecis\xC3\xA9is", 16}, {"diecisiete", 17},
        {"dieciocho", 18},   {"diecinueve", 19},   {"veinte", 20},     {"veinti\xC3\xBAn", 21}, {"veintiuno", 21},
        {"veintiuna", 21},   {"veintid\xC3\xB3s", 22}, {"veintitr\xC3\xA9s", 23}, {"veinticuatro", 24},
        {"veinticinco", 25}, {"veintis\xC3\xA9is", 26}, {"veintisiete", 27}, {"veintiocho", 28}, {"veintinueve", 29},
        // As the way there says them, without their accents ("dos mil dieciseis").
        {"dieciseis", 16},   {"veintiun", 21},     {"veintidos", 22},  {"veintitres", 23},   {"veintiseis", 26},
    };
    return table;
}

const Table& TENS() {
    static const Table table = {{"treinta", 30}, {"cuarenta", 40}, {"cincuenta", 50}, {"sesenta", 60},
                                {"setenta", 70}, {"ochenta", 80},  {"noventa", 90}};
    return table;
}

const Table& HUNDREDS() {
    static const Table table = {
        {"cien", 100},          {"ciento", 100},        {"doscientos", 200},    {"doscientas", 200},
        {"trescientos", 300},   {"trescientas", 300},   {"cuatrocientos", 400}, {"cuatrocientas", 400},
        {"quinientos", 500},    {"quinientas", 500},    {"seiscientos", 600},   {"seiscientas", 600},
        {"setecientos", 700},   {"setecientas", 700},   {"ochocientos", 800},   {"ochocientas", 800},
        {"novecientos", 900},   {"novecientas", 900},
    };
    return table;
}

std::span<const ScaleWord> scale_words() {
    constexpr Int128 million = 1'000'000;
    static constexpr ScaleWord table[] = {
        {"cuatrillones", million * million * million * million},
        {"cuatrill\xC3\xB3n", million * million * million * million},
        {"trillones", million * million * million},
        {"trill\xC3\xB3n", million * million * million},
        {"billones", million * million},
        {"bill\xC3\xB3n", million * million},
        {"millardos", million * 1000},
        {"millardo", million * 1000},
        {"millones", million},
        {"mill\xC3\xB3n", million},
        {"mil", 1000},
    };
    return table;
}

const std::unordered_map<std::string_view, Int128>& SCALES() {
    static const std::unordered_map<std::string_view, Int128> table = [] {
        std::unordered_map<std::string_view, Int128> out = scale_values(scale_words());
        // As the way there says them, without their accents ("un millon"); kept out of the
        // list every window's ending is tried against.
        out.emplace("millon", 1'000'000);
        out.emplace("billon", Int128{1'000'000} * 1'000'000);
        return out;
    }();
    return table;
}

bool opens_with_plural_scale(std::string_view window) {
    const std::string_view first = window.substr(0, window.find(' '));
    // The plurals run from "billones" to "cuatrillones": other words cost no lower-casing.
    if (first.size() < 8 || first.size() > 12 || (first.back() != 's' && first.back() != 'S')) return false;
    return SCALES().contains(lowercase(first));
}

const std::vector<std::string_view>& PASSTHROUGH() {
    static const std::vector<std::string_view> list = {"cero", "uno",  "una",   "dos",   "tres", "cuatro",
                                                       "cinco", "seis", "siete", "ocho", "nueve"};
    return list;
}

namespace {

bool isPassThrough(std::string_view text) {
    return std::find(PASSTHROUGH().begin(), PASSTHROUGH().end(), text) != PASSTHROUGH().end();
}

bool isStructureWord(std::string_view word) {
    // The hundreds, scales, tens, the ones from ten up, "y", "menos" and "entre", gathered once:
    // asked of every word of most spans, one look-up rather than four.
    static const std::unordered_set<std::string_view> words = [] {
        std::unordered_set<std::string_view> out = {"y", "menos", "entre"};
        for (const auto* table : {&HUNDREDS(), &TENS()})
            for (const auto& entry : *table) out.insert(entry.first);
        for (const auto& entry : SCALES()) out.insert(entry.first);
        for (const auto& [one, value] : ONES())
            if (value >= 10) out.insert(one);
        return out;
    }();
    return words.contains(word);
}

// The " y " a range is cut at: the first that does not join a tens word and a unit
// ("treinta y cinco" is one number), or npos when every one does: "entre treinta y
// seis personas" counts 36 of them.
std::size_t rangeCut(std::string_view rest) {
    for (std::size_t at = rest.find(" y "); at != std::string_view::npos; at = rest.find(" y ", at + 1)) {
        const std::string_view before = rest.substr(0, at);
        const std::string_view previous = before.substr(before.rfind(' ') == std::string_view::npos ? 0 : before.rfind(' ') + 1);
        const std::string_view after = rest.substr(at + 3);
        const std::string_view next = after.substr(0, after.find(' '));
        const std::optional<std::int64_t> unit = word_to_digit(next);
        if (!(TENS().count(previous) && unit && *unit >= 1)) return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<Int128> words_to_number(std::string_view text) {
    const std::string_view trimmed = trim(text);
    std::vector<NumberPiece> pieces;
    bool known = true;
    forEachWord(trimmed, [&](std::string_view word) {
        if (word == "y" || !known) return;
        if (const auto scale = SCALES().find(word); scale != SCALES().end()) {
            pieces.push_back(scale_piece(scale->second));
        } else if (const auto hundreds = HUNDREDS().find(word); hundreds != HUNDREDS().end()) {
            pieces.push_back({NumberPiece::Kind::count, hundreds->second, 100});
        } else if (const auto tens = TENS().find(word); tens != TENS().end()) {
            pieces.push_back({NumberPiece::Kind::count, tens->second, 10});
        } else if (const auto one = ONES().find(word); one != ONES().end()) {
            // "veinte" takes a unit after it as the tens words do.
            pieces.push_back({NumberPiece::Kind::count, one->second, one->second == 20 ? 10 : 1});
        } else {
            known = false;
        }
    });
    if (!known || pieces.empty()) return std::nullopt;
    const std::optional<Int128> sum = read_number_pieces(pieces);
    if (!sum || (*sum == 0 && trimmed != "cero")) return std::nullopt;
    return sum;
}

std::optional<std::int64_t> word_to_digit(std::string_view word) {
    if (word == "un" || word == "uno" || word == "una") return 1;
    constexpr std::string_view digits[] = {"cero", "", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    for (int d = 0; d < 10; ++d) {
        if (!digits[d].empty() && word == digits[d]) return d;
    }
    return std::nullopt;
}

bool contains_heavy_structure(std::string_view text) {
    bool heavy = false;
    forEachWord(text, [&heavy](std::string_view word) { heavy = heavy || HUNDREDS().count(word) || SCALES().count(word); });
    return heavy;
}

std::optional<std::string> parse_range(std::string_view span) {
    static constexpr std::string_view zeros[] = {"cero"};
    return read_spoken_range(span, {&words_to_number, zeros});
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = trim(std::string_view(lowered));
    if (text.empty()) return std::nullopt;
    if (text.substr(0, 2) == ", ") {
        const std::string_view rest = text.substr(2);
        if (isPassThrough(rest)) return ", " + std::string(rest);
        const std::optional<Int128> n = words_to_number(rest);
        if (!n) return std::nullopt;
        return ", " + decimalString(*n);
    }
    if (text.substr(0, 6) == "entre " && text.find(" y ") != std::string_view::npos) {
        const std::string_view rest = text.substr(6);
        // "Entre" and "Y" keep their capitals.
        const std::string entre(trim(span).substr(0, 6));
        const std::size_t cut = rangeCut(rest);
        if (cut == std::string_view::npos) {
            const std::optional<Int128> n = words_to_number(rest);
            if (!n) return std::nullopt;
            return entre + decimalString(*n);
        }
        const std::optional<Int128> left = words_to_number(rest.substr(0, cut));
        const std::optional<Int128> right = words_to_number(rest.substr(cut + 3));
        if (!left || !right) return std::nullopt;
        return entre + decimalString(*left) + std::string(trim(span).substr(6 + cut, 3)) + decimalString(*right);
    }
    if (isPassThrough(text)) return std::string(text);
    if (text.find(' ') != std::string_view::npos) {
        bool structure = false;
        std::size_t counted = 0;
        forEachWord(text, [&](std::string_view word) {
            structure = structure || isStructureWord(word);
            if (word != "y") ++counted;
        });
        if (!structure) return std::nullopt;
        if (counted >= 4 && !contains_heavy_structure(text)) return std::nullopt;
    }
    return signed_number(text, number_rules().signs, &words_to_number);
}


namespace {

bool isNumberWord(std::string_view word) {
    return ONES().count(word) || TENS().count(word) || HUNDREDS().count(word) || SCALES().count(word);
}

constexpr std::string_view signs[] = {"menos"};
constexpr std::string_view signIsAdverbAfter[] = {"al", "lo"};  // "al menos una, por lo menos un"
constexpr std::string_view articles[] = {"un", "una"};

}  // namespace

const SpokenNumberRules& number_rules() {
    static constexpr SpokenNumberRules rules{
        .isNumberWord = &isNumberWord,
        .joiner = "y",
        .joins =
            [](std::string_view previous, std::string_view next) {
                const auto unit = ONES().find(next);
                return TENS().count(previous) && unit != ONES().end() && unit->second >= 1 && unit->second <= 9;
            },
        .signs = signs,
        .opensSignedNumber = &isNumberWord,
        .signIsAdverbAfter = signIsAdverbAfter,
        .articles = articles,
        .countsScale = [](std::string_view, std::string_view next) { return SCALES().count(next) > 0; },
        .articleInsideNumber = true,
        .read = &words_to_number,
        .multiplies = [](std::string_view word) { return SCALES().count(word) > 0; },
    };
    return rules;
}

namespace {

std::string belowThousand(int n) {
    static constexpr std::string_view small[] = {
        "cero",       "un",          "dos",         "tres",         "cuatro",      "cinco",     "seis",       "siete",
        "ocho",       "nueve",       "diez",        "once",         "doce",        "trece",     "catorce",    "quince",
        "diecis\xC3\xA9is", "diecisiete", "dieciocho", "diecinueve", "veinte", "veinti\xC3\xBAn", "veintid\xC3\xB3s",
        "veintitr\xC3\xA9s", "veinticuatro", "veinticinco", "veintis\xC3\xA9is", "veintisiete", "veintiocho", "veintinueve"};
    static constexpr std::string_view tens[] = {"", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
    static constexpr std::string_view hundreds[] = {"",           "ciento",      "doscientos", "trescientos", "cuatrocientos",
                                                    "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
    if (n == 100) return "cien";
    std::string out;
    if (n >= 100) {
        out = hundreds[n / 100];
        n %= 100;
        if (n == 0) return out;
        out += ' ';
    }
    if (n < 30) return out + std::string(small[n]);
    out += tens[n / 10];
    if (n % 10 != 0) out += " y " + std::string(small[n % 10]);
    return out;
}

bool isScaleWord(std::string_view word) {
    return SCALES().count(word) > 0;
}

}  // namespace

const DigitSpeller& digit_speller() {
    static constexpr DigitSpeller speller{&isScaleWord, &belowThousand, "punto", "coma"};
    return speller;
}

std::optional<std::size_t> number_before_glued_mark(std::string_view window) {
    static constexpr std::string_view units[] = {"uno", "una", "un", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    const std::size_t lastSpace = window.rfind(' ');
    // The word before the last is the joiner "y": most windows are turned away here.
    if (lastSpace == std::string_view::npos || lastSpace < 2 || (window[lastSpace - 1] | 0x20) != 'y' ||
        window[lastSpace - 2] != ' ') {
        return std::nullopt;
    }
    const std::string_view last = window.substr(lastSpace + 1);
    for (const std::string_view unit : units) {
        if (last.size() <= unit.size() || !last.starts_with(unit)) continue;
        const auto mark = static_cast<unsigned char>(last[unit.size()]);
        if (mark >= 0x80 || std::isalnum(mark) || mark == '-') return std::nullopt;
        return lastSpace + 1 + unit.size();
    }
    return std::nullopt;
}

void keep_rate_names(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k + 2 < pretokens.size(); ++k) {
        if (pretokens[k].text.size() != 5 || lowercase(pretokens[k].text) != "tanto") continue;
        if (pretokens[k + 1].prefix.empty() || pretokens[k + 2].prefix.empty() || lowercase(pretokens[k + 1].text) != "por") continue;
        const std::string base = lowercase(pretokens[k + 2].text);
        if (base == "ciento" || base == "mil") claim_run(runs, k, k + 3);
    }
}

void keep_english_once(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const auto once = [&](std::size_t k) { return pretokens[k].text.size() == 4 && lowercase(pretokens[k].text) == "once"; };
    std::size_t k = 0;
    while (k < pretokens.size() && !once(k)) ++k;
    if (k == pretokens.size()) return;
    // English words no Spanish sentence holds: two of them make the sentence English.
    static constexpr std::string_view english[] = {"the",  "is",   "are",   "was",  "you",  "your", "with", "this",
                                                   "that", "have", "has",   "been", "be",   "it",   "its",  "of",
                                                   "to",   "and",  "will",  "can",  "from", "which", "when", "if",
                                                   "they", "must", "should", "then", "there"};
    int englishWords = 0;
    for (const Pretoken& p : pretokens) {
        if (p.text.size() > 6) continue;
        const std::string word = lowercase(p.text);
        if (std::find(std::begin(english), std::end(english), word) != std::end(english) && ++englishWords == 2) break;
    }
    if (englishWords < 2) return;
    const auto isWord = [&](std::size_t j) {
        return !pretokens[j].text.empty() && std::isalpha(static_cast<unsigned char>(pretokens[j].text[0])) &&
               !number_rules().isNumberWord(lowercase(pretokens[j].text));
    };
    for (; k < pretokens.size(); ++k) {
        if (!once(k)) continue;
        // After a name ("Debian once", "Capítulo once") it is the number the name counts.
        if (k > 1 && !pretokens[k - 1].text.empty() && pretokens[k - 1].text[0] >= 'A' && pretokens[k - 1].text[0] <= 'Z') continue;
        if (k + 1 < pretokens.size() && !pretokens[k + 1].prefix.empty() && isWord(k + 1)) {
            claim_run(runs, k, k + 2);
        } else if (k > 0 && !pretokens[k].prefix.empty() && isWord(k - 1)) {
            claim_run(runs, k - 1, k + 1);
        }
    }
}

}  // namespace verbalith::itn::es::cardinal
