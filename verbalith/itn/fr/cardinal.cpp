#include "verbalith/itn/fr/cardinal.hpp"

#include <algorithm>
#include <vector>

#include "platform/unicode/text_search.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/spoken_range.hpp"

namespace verbalith::itn::fr::cardinal {

using platform::unicode::replacingBytes;

const std::unordered_map<std::string_view, std::int64_t>& ONES() {
    static const std::unordered_map<std::string_view, std::int64_t> table = {
        {"zero", 0},  {"un", 1},     {"une", 1},     {"deux", 2},      {"trois", 3},   {"quatre", 4},
        {"cinq", 5},  {"six", 6},    {"sept", 7},    {"huit", 8},      {"neuf", 9},    {"dix", 10},
        {"onze", 11}, {"douze", 12}, {"treize", 13}, {"quatorze", 14}, {"quinze", 15}, {"seize", 16},
    };
    return table;
}

const std::unordered_map<std::string_view, std::int64_t>& TENS() {
    static const std::unordered_map<std::string_view, std::int64_t> table = {
        {"trente", 30},   {"quarante", 40}, {"cinquante", 50}, {"soixante", 60},
        {"septante", 70}, {"huitante", 80}, {"octante", 80},   {"nonante", 90},
    };
    return table;
}

std::span<const ScaleWord> scale_words() {
    constexpr Int128 million = 1'000'000;
    static constexpr ScaleWord table[] = {
        {"trillions", million * million * million},
        {"trillion", million * million * million},
        {"billiards", million * million * 1000},
        {"billiard", million * million * 1000},
        {"billions", million * million},
        {"billion", million * million},
        {"milliards", million * 1000},
        {"milliard", million * 1000},
        {"millions", million},
        {"million", million},
        {"mille", 1000},
        {"cents", 100},
        {"cent", 100},
    };
    return table;
}

const std::unordered_map<std::string_view, Int128>& SCALES() {
    static const std::unordered_map<std::string_view, Int128> table = scale_values(scale_words());
    return table;
}

std::optional<Int128> words_to_number(std::string_view text) {
    // A hyphen joins two words of a number; one that stands alone or at an end is a dash
    // or a range's ("neuf - dix-sept heures").
    const std::string_view trimmed = trim(text);
    if (trimmed.starts_with('-') || trimmed.ends_with('-') || trimmed.find(" -") != std::string_view::npos ||
        trimmed.find("- ") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string flat(text);
    std::replace(flat.begin(), flat.end(), '-', ' ');
    flat = replacingBytes(replacingBytes(flat, " et ", " "), "  ", " ");
    std::vector<NumberPiece> pieces;
    bool known = true;
    forEachWord(flat, [&](std::string_view word) {
        if (!known) return;
        if (const auto scale = SCALES().find(word); scale != SCALES().end()) {
            pieces.push_back(scale_piece(scale->second));
        } else if (const auto one = ONES().find(word); one != ONES().end()) {
            // "dix" takes a unit after it: "dix sept" is 17.
            pieces.push_back({NumberPiece::Kind::count, one->second, one->second == 10 ? 10 : 1});
        } else if (const auto ten = TENS().find(word); ten != TENS().end()) {
            // "soixante" counts on to 79: "soixante dix neuf".
            pieces.push_back({NumberPiece::Kind::count, ten->second, ten->second == 60 ? 20 : 10});
        } else if (word == "vingt" || word == "vingts") {
            // "quatre vingt" is 80, and counts on to 99 as sixty does.
            NumberPiece* unit = pieces.empty() ? nullptr : &pieces.back();
            if (unit && unit->kind == NumberPiece::Kind::count && unit->room == 1 && unit->value >= 2 && unit->value <= 4) {
                *unit = {NumberPiece::Kind::count, unit->value * 20, 20};
            } else {
                pieces.push_back({NumberPiece::Kind::count, 20, 10});
            }
        } else {
            known = false;
        }
    });
    if (!known || pieces.empty()) return std::nullopt;
    const std::optional<Int128> sum = read_number_pieces(pieces);
    if (!sum || *sum == 0) return std::nullopt;
    return sum;
}

namespace {

constexpr std::string_view zeros[] = {"zero", "z\xC3\xA9ro"};

// Whether "a-b" is spelled inside a number below a hundred: a tens word and a unit
// ("vingt-deux"), "dix" and seven to nine, sixty or eighty and ten to nineteen
// ("soixante-dix", "quatre-vingt-onze"), "quatre-vingt(s)", or "et" on either side.
bool spelledTogether(std::string_view a, std::string_view b) {
    if (a == "et" || b == "et") return true;
    if (a == "quatre" && (b == "vingt" || b == "vingts")) return true;
    const auto one = ONES().find(b);
    if (one == ONES().end()) return false;
    if ((TENS().count(a) || a == "vingt") && one->second >= 1 && one->second <= 9) return true;
    if (a == "dix" && one->second >= 7 && one->second <= 9) return true;
    return (a == "soixante" || a == "vingt") && one->second >= 10;
}

// A hyphen joins the words of a number below a hundred ("dix-huit", "quatre-vingt-dix");
// anywhere else ("cinquante-mille" of "750-1250", "douze-dix-huit") it is a range's. A
// number spelled with hyphens throughout ("trois-mille") is one number.
bool joinsNumber(std::string_view text, std::size_t at) {
    if (text.find(' ') == std::string_view::npos && words_to_number(text)) return true;
    const auto isMark = [](char c) { return c == ' ' || c == '-'; };
    std::size_t begin = at;
    while (begin > 0 && !isMark(text[begin - 1])) --begin;
    std::size_t end = at + 1;
    while (end < text.size() && !isMark(text[end])) ++end;
    return spelledTogether(text.substr(begin, at - begin), text.substr(at + 1, end - at - 1));
}

}  // namespace

std::optional<std::string> parse_range(std::string_view span) {
    return read_spoken_range(span, {&words_to_number, zeros, &joinsNumber});
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    if (text == "zero") return std::string("zero");
    constexpr std::string_view units[] = {"un", "une", "deux", "trois", "quatre", "cinq", "six", "sept", "huit", "neuf"};
    if (std::find(std::begin(units), std::end(units), text) != std::end(units)) return std::nullopt;
    // "des millions de fois": a scale word from a million on is a noun, no number, with
    // no count before it.
    if (text.size() >= 7 && (text.ends_with("ion") || text.ends_with("ions") || text.ends_with("ard") || text.ends_with("ards"))) {
        for (const ScaleWord& scale : scale_words()) {
            if (scale.value >= 1'000'000 && text == scale.word) return std::nullopt;
        }
    }
    if (text.find(' ') != std::string_view::npos) {
        // A scale word, "mil" or "et" anywhere in the words makes them one number.
        bool structured = text.find("mil") != std::string_view::npos || text.find(" et ") != std::string_view::npos;
        for (const ScaleWord& scale : scale_words()) structured = structured || text.find(scale.word) != std::string_view::npos;
        if (!structured) {
            structured = text.substr(0, 6) == "moins " && std::count(text.begin(), text.end(), ' ') < 2;
        }
        if (!structured) return std::nullopt;
    }
    return signed_number(text, number_rules().signs, &words_to_number);
}


namespace {

bool isNumberWord(std::string_view word) {
    return !word.empty() && word != "et" && word != "moins" &&
           (word == "z\xC3\xA9ro" || ONES().count(word) || SCALES().count(word) || words_to_number(word));
}

bool isTensWord(std::string_view word) {
    return word == "vingt" || TENS().count(word);
}

constexpr std::string_view signs[] = {"moins"};
// "au moins un"; "d’au moins trente" (a typographic apostrophe glues the words).
constexpr std::string_view signIsAdverbAfter[] = {"au", "du", "d\xE2\x80\x99" "au"};
constexpr std::string_view articles[] = {"un", "une"};

constexpr std::string_view zeroWords[] = {"zero", "z\xC3\xA9ro"};

}  // namespace

const SpokenNumberRules& number_rules() {
    static constexpr SpokenNumberRules rules{
        .isNumberWord = &isNumberWord,
        .joiner = "et",
        .joins =
            [](std::string_view previous, std::string_view next) {
                return isTensWord(previous) && (next == "un" || next == "une" || next == "onze");
            },
        .signs = signs,
        .opensSignedNumber = &isNumberWord,
        .signIsAdverbAfter = signIsAdverbAfter,
        .articles = articles,
        // "un million": "cent" and "mille" count alone, so "un cent mètres" holds the article.
        .countsScale =
            [](std::string_view, std::string_view next) {
                const auto scale = SCALES().find(next);
                return scale != SCALES().end() && scale->second >= 1'000'000;
            },
        .articleInsideNumber = true,
        .read = &words_to_number,
        .multiplies = [](std::string_view word) { return SCALES().count(word) > 0; },
        .zeros = zeroWords,
    };
    return rules;
}

namespace {

std::string belowHundred(int n) {
    static constexpr std::string_view small[] = {"z\xC3\xA9ro", "un",     "deux",   "trois",    "quatre", "cinq",
                                                 "six",      "sept",   "huit",   "neuf",     "dix",    "onze",
                                                 "douze",    "treize", "quatorze", "quinze", "seize"};
    static constexpr std::string_view tens[] = {"", "", "vingt", "trente", "quarante", "cinquante", "soixante", "soixante", "quatre-vingt", "quatre-vingt"};
    if (n <= 16) return std::string(small[n]);
    if (n < 20) return "dix-" + std::string(small[n - 10]);
    const int ten = n / 10;
    // Seventy and ninety count on from sixty and eighty: "soixante-douze", "quatre-vingt-onze".
    const int rest = (ten == 7 || ten == 9) ? n % 10 + 10 : n % 10;
    const std::string head(tens[ten]);
    if (rest == 0) return ten == 8 ? head + "s" : head;
    if (rest == 1 && ten != 8) return head + " et un";
    if (rest == 11 && ten == 7) return head + " et onze";
    return head + "-" + belowHundred(rest);
}

std::string belowThousand(int n) {
    if (n < 100) return belowHundred(n);
    const int hundreds = n / 100, rest = n % 100;
    std::string out = hundreds == 1 ? "cent" : belowHundred(hundreds) + " cent";
    if (rest == 0) return hundreds == 1 ? out : out + "s";
    return out + " " + belowHundred(rest);
}

bool isScaleWord(std::string_view word) {
    const auto scale = SCALES().find(word);
    return scale != SCALES().end() && scale->second >= 1000;
}

}  // namespace

const DigitSpeller& digit_speller() {
    static constexpr DigitSpeller speller{&isScaleWord, &belowThousand, "", "virgule"};
    return speller;
}

}  // namespace verbalith::itn::fr::cardinal
