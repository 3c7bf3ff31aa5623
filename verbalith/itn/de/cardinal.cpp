#include "verbalith/itn/de/cardinal.hpp"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/spoken_range.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::de::cardinal {

const std::unordered_map<std::string_view, std::int64_t>& ONES() {
    static const std::unordered_map<std::string_view, std::int64_t> table = {
        {"null", 0},  {"eins", 1},  {"ein", 1},   {"eine", 1},   {"einer", 1},         {"zwei", 2},
        {"drei", 3},  {"vier", 4},  {"f\xC3\xBCnf", 5}, {"sechs", 6}, {"sieben", 7},   {"acht", 8},
        {"neun", 9},  {"zehn", 10}, {"elf", 11},  {"zw\xC3\xB6lf", 12}, {"dreizehn", 13}, {"vierzehn", 14},
        {"f\xC3\xBCnfzehn", 15}, {"sechzehn", 16}, {"siebzehn", 17}, {"achtzehn", 18}, {"neunzehn", 19},
    };
    return table;
}

const std::unordered_map<std::string_view, std::int64_t>& TENS() {
    static const std::unordered_map<std::string_view, std::int64_t> table = {
        {"zwanzig", 20}, {"drei\xC3\x9Fig", 30}, {"dreissig", 30}, {"vierzig", 40}, {"f\xC3\xBCnfzig", 50},
        {"sechzig", 60}, {"siebzig", 70},        {"achtzig", 80},  {"neunzig", 90},
    };
    return table;
}

std::span<const ScaleWord> scale_words() {
    constexpr Int128 million = 1'000'000;
    static constexpr ScaleWord table[] = {
        {"trillionen", million * million * million},
        {"trillion", million * million * million},
        {"billiarden", million * million * 1000},
        {"billiarde", million * million * 1000},
        {"billionen", million * million},
        {"billion", million * million},
        {"milliarden", million * 1000},
        {"milliarde", million * 1000},
        {"millionen", million},
        {"million", million},
        {"tausend", 1000},
        {"hundert", 100},
    };
    return table;
}

const std::unordered_map<std::string_view, Int128>& SCALES() {
    static const std::unordered_map<std::string_view, Int128> table = scale_values(scale_words());
    return table;
}

const std::vector<std::string_view>& PASSTHROUGH() {
    static const std::vector<std::string_view> list = {"null", "eins", "ein",    "eine", "einer", "zwei", "drei",
                                                       "vier", "f\xC3\xBCnf", "sechs", "sieben", "acht", "neun"};
    return list;
}

namespace {

// Longest pieces first wherever one piece begins another: the scale words, then the rest.
const std::vector<std::string_view>& pieces() {
    static const std::vector<std::string_view> list = [] {
        std::vector<std::string_view> out;
        for (const ScaleWord& scale : scale_words()) out.push_back(scale.word);
        for (const std::string_view word :
             {"und", "neunzehn", "achtzehn", "siebzehn", "sechzehn", "f\xC3\xBCnfzehn", "vierzehn", "dreizehn",
              "zw\xC3\xB6lf", "elf", "neunzig", "achtzig", "siebzig", "sechzig", "f\xC3\xBCnfzig", "vierzig",
              "drei\xC3\x9Fig", "dreissig", "zwanzig", "sieben", "einer", "eine", "eins", "ein", "neun", "acht",
              "f\xC3\xBCnf", "vier", "drei", "zwei", "sechs", "zehn", "null"}) {
            out.push_back(word);
        }
        return out;
    }();
    return list;
}

// The pieces by their first byte, each list in the order above: a word is held against the few
// that can begin it, and most words against none.
const std::array<std::vector<std::string_view>, 256>& piecesByFirstByte() {
    static const std::array<std::vector<std::string_view>, 256> table = [] {
        std::array<std::vector<std::string_view>, 256> out;
        for (const std::string_view piece : pieces()) out[static_cast<unsigned char>(piece.front())].push_back(piece);
        return out;
    }();
    return table;
}

std::optional<std::string> splitWord(std::string_view word) {
    std::string out;
    while (!word.empty()) {
        const auto& candidates = piecesByFirstByte()[static_cast<unsigned char>(word.front())];
        const auto piece = std::find_if(candidates.begin(), candidates.end(),
                                        [&](std::string_view p) { return word.substr(0, p.size()) == p; });
        if (piece == candidates.end()) return std::nullopt;
        if (!out.empty()) out += ' ';
        out += *piece;
        word.remove_prefix(piece->size());
    }
    return out;
}

}  // namespace

std::string with_umlauts(std::string_view word) {
    std::string out(word);
    for (const auto& [plain, own] : {std::pair<std::string_view, std::string_view>{"fuenf", "f\xC3\xBCnf"},
                                     {"zwoelf", "zw\xC3\xB6lf"}}) {
        for (std::size_t at = out.find(plain); at != std::string::npos; at = out.find(plain, at + own.size())) {
            out.replace(at, plain.size(), own);
        }
    }
    return out;
}

std::string decompose_compound(std::string_view text) {
    // A hyphen inside a word joins its pieces ("zwei-hundert"); one that stands alone
    // between two numbers is a range's ("siebenhundert - achthundert") and stays.
    std::string spaced(text);
    for (std::size_t i = 0; i < spaced.size(); ++i) {
        const bool alone = (i == 0 || spaced[i - 1] == ' ') && (i + 1 == spaced.size() || spaced[i + 1] == ' ');
        if (spaced[i] == '-' && !alone) spaced[i] = ' ';
    }
    std::string out;
    forEachWord(spaced, [&out](std::string_view written) {
        // Most words hold neither spelling: no copy for them.
        const bool plain = written.find("ue") == std::string_view::npos && written.find("oe") == std::string_view::npos;
        const std::string spelled = plain ? std::string() : with_umlauts(written);
        const std::string_view word = plain ? written : std::string_view(spelled);
        if (!out.empty()) out += ' ';
        if (ONES().count(word) || TENS().count(word) || SCALES().count(word) || word == "minus" || word == "und") {
            out += word;
        } else if (const std::optional<std::string> split = splitWord(word)) {
            out += *split;
        } else {
            out += written;
        }
    });
    return out;
}

std::string decompose_compound_public(std::string_view text) {
    return decompose_compound(text);
}

std::optional<Int128> words_to_number(std::string_view text) {
    const std::string decomposed = decompose_compound(text);
    std::vector<std::string_view> words = splitWords(decomposed);
    const auto joiners = std::count(words.begin(), words.end(), std::string_view("und"));
    if (words.empty() || words.front() == "und" || words.back() == "und") return std::nullopt;
    if (words.size() - static_cast<std::size_t>(joiners) == 1) {
        std::optional<Int128> value;
        if (const auto one = ONES().find(words[0]); one != ONES().end()) value = one->second;
        else if (const auto ten = TENS().find(words[0]); ten != TENS().end()) value = ten->second;
        if (!value || *value == 0) return std::nullopt;
        return value;
    }
    std::vector<NumberPiece> pieces;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (word == "und") {
            // "vier und zwanzig" is 24: the unit before "und" and the tens after it are one count.
            const auto tens = TENS().find(words[i + 1]);
            const bool unit = !pieces.empty() && pieces.back().kind == NumberPiece::Kind::count &&
                              pieces.back().value >= 1 && pieces.back().value <= 9;
            if (unit && tens != TENS().end()) {
                pieces.back().value += tens->second;
                ++i;
            }
        } else if (const auto scale = SCALES().find(word); scale != SCALES().end()) {
            pieces.push_back(scale_piece(scale->second));
        } else if (const auto one = ONES().find(word); one != ONES().end()) {
            pieces.push_back({NumberPiece::Kind::count, one->second});
        } else if (const auto ten = TENS().find(word); ten != TENS().end()) {
            pieces.push_back({NumberPiece::Kind::count, ten->second});
        } else {
            return std::nullopt;
        }
    }
    const std::optional<Int128> value = read_number_pieces(pieces);
    if (!value || *value == 0) return std::nullopt;
    return value;
}

std::optional<std::string> parse_range(std::string_view span) {
    static constexpr std::string_view zeros[] = {"null"};
    return read_spoken_range(span, {&words_to_number, zeros});
}

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    if (text.empty()) return std::nullopt;
    if (std::find(PASSTHROUGH().begin(), PASSTHROUGH().end(), with_umlauts(text)) != PASSTHROUGH().end()) {
        return std::string(text);
    }
    if (text.find(' ') != std::string_view::npos) {
        // A scale word, "minus" or "und" as a word, or a scale word inside a long compound.
        bool structured = false;
        forEachWord(text, [&](std::string_view word) {
            if (SCALES().count(word) || word == "minus" || word == "und") structured = true;
            if (word.size() >= 10) {
                for (const ScaleWord& scale : scale_words()) structured = structured || word.find(scale.word) != std::string_view::npos;
                structured = structured || word.find("und") != std::string_view::npos;
            }
        });
        if (!structured) return std::nullopt;
    }
    return signed_number(text, number_rules().signs, &words_to_number);
}


namespace {

bool isNumberWord(std::string_view word) {
    return !word.empty() && word != "und" && word != "minus" &&
           (ONES().count(word) || SCALES().count(word) || words_to_number(word));
}

constexpr std::string_view signs[] = {"minus"};
constexpr std::string_view articles[] = {"ein", "eine", "einer"};

// "ein hundert", "eine Million": "ein" counts hundreds and thousands, "eine" and
// "einer" the feminine scale words from a million up.
bool countsScale(std::string_view article, std::string_view next) {
    // "ein ein halb": the article is the whole one of a mixed fraction.
    if (article == "ein" && next == "ein") return true;
    const auto scale = SCALES().find(next);
    if (scale == SCALES().end()) return false;
    return article == "ein" ? scale->second < 1'000'000 : scale->second >= 1'000'000;
}

constexpr std::string_view zeroWords[] = {"null"};

}  // namespace

const SpokenNumberRules& number_rules() {
    static constexpr SpokenNumberRules rules{
        .isNumberWord = &isNumberWord,
        .joiner = "und",
        .joins =
            [](std::string_view previous, std::string_view next) {
                const auto unit = ONES().find(previous);
                return unit != ONES().end() && unit->second >= 1 && unit->second <= 9 && TENS().count(next) > 0;
            },
        .signs = signs,
        .opensSignedNumber = &isNumberWord,
        .articles = articles,
        .countsScale = &countsScale,
        .articleInsideNumber = true,
        .read = &words_to_number,
        .multiplies = [](std::string_view word) { return SCALES().count(word) > 0; },
        .zeros = zeroWords,
    };
    return rules;
}

namespace {

std::string belowHundred(int n) {
    static constexpr std::string_view small[] = {
        "null",     "ein",      "zwei",     "drei",      "vier",      "f\xC3\xBCnf",  "sechs",
        "sieben",   "acht",     "neun",     "zehn",      "elf",       "zw\xC3\xB6lf", "dreizehn",
        "vierzehn", "f\xC3\xBCnfzehn", "sechzehn", "siebzehn", "achtzehn", "neunzehn"};
    static constexpr std::string_view tens[] = {"", "", "zwanzig", "drei\xC3\x9Fig", "vierzig", "f\xC3\xBCnfzig", "sechzig", "siebzig", "achtzig", "neunzig"};
    if (n < 20) return std::string(small[n]);
    if (n % 10 == 0) return std::string(tens[n / 10]);
    return std::string(small[n % 10]) + "und" + std::string(tens[n / 10]);
}

std::string belowThousand(int n) {
    if (n < 100) return belowHundred(n);
    const int rest = n % 100;
    std::string out = (n / 100 == 1 ? std::string("ein") : belowHundred(n / 100)) + "hundert";
    return rest == 0 ? out : out + belowHundred(rest);
}

bool isScaleWord(std::string_view word) {
    const auto scale = SCALES().find(word);
    return scale != SCALES().end() && scale->second >= 1000;
}

}  // namespace

const DigitSpeller& digit_speller() {
    static constexpr DigitSpeller speller{&isScaleWord, &belowThousand, "", "komma"};
    return speller;
}

namespace {

// The digits whose words a sentence keeps as words ("zwei", "fuenf"); no "null":
// "null-terminierte Namen" says the word, not a digit.
constexpr std::pair<std::string_view, char> keptDigits[] = {
    {"eins", '1'},  {"zwei", '2'},  {"drei", '3'}, {"vier", '4'},  {"f\xC3\xBCnf", '5'},
    {"fuenf", '5'}, {"sechs", '6'}, {"sieben", '7'}, {"acht", '8'}, {"neun", '9'},
};

std::optional<char> keptDigit(std::string_view word) {
    const auto* digit = std::find_if(std::begin(keptDigits), std::end(keptDigits), [word](const auto& d) { return d.first == word; });
    if (digit == std::end(keptDigits)) return std::nullopt;
    return digit->second;
}

// A capital, the umlauts' too, starts a noun.
bool startsWithCapital(std::string_view text) {
    if (text.empty()) return false;
    if (text[0] >= 'A' && text[0] <= 'Z') return true;
    return text.size() > 1 && text[0] == '\xC3' && (text[1] == '\x84' || text[1] == '\x96' || text[1] == '\x9C');
}

}  // namespace

std::string write_multipliers(std::string text) {
    constexpr std::string_view times = " mal ";
    for (std::size_t at = text.find(times); at != std::string::npos; at = text.find(times, at + 1)) {
        const std::size_t after = at + times.size();
        if (!startsWithCapital(std::string_view(text).substr(after))) continue;
        std::size_t end = after;
        while (end < text.size() && isWordByte(text[end])) ++end;
        if (isNumberWord(lowercase(std::string_view(text).substr(after, end - after)))) continue;
        std::size_t begin = at;
        while (begin > 0 && isWordByte(text[begin - 1])) --begin;
        const std::string_view count(text.data() + begin, at - begin);
        std::string glued;
        if (!count.empty() && count.size() <= 6 && count.find_first_not_of("0123456789") == std::string_view::npos) {
            glued = count;
        } else if (const std::optional<char> digit = keptDigit(count)) {
            glued = *digit;
        } else {
            continue;
        }
        glued += 'x';
        text.replace(begin, at + times.size() - 1 - begin, glued);
        at = begin + glued.size();
    }
    return text;
}

std::string write_digit_before_hyphened_word(std::string text) {
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c & 0x80) != 0; };
    for (std::size_t hyphen = text.find('-'); hyphen != std::string::npos; hyphen = text.find('-', hyphen + 1)) {
        std::size_t begin = hyphen;
        while (begin > 0 && isLetter(text[begin - 1])) --begin;
        std::size_t end = hyphen + 1;
        while (end < text.size() && isLetter(text[end])) ++end;
        if (begin == hyphen || end == hyphen + 1 || !(text[hyphen + 1] >= 'a' && text[hyphen + 1] <= 'z')) continue;
        if (begin > 0 && text[begin - 1] == '-') continue;  // "null-acht-fuenfzehn"
        const std::string_view word(text.data() + begin, hyphen - begin);
        const std::optional<char> digit = keptDigit(word);
        if (!digit) continue;
        const std::string after = std::string(text, hyphen + 1, end - hyphen - 1);
        if (isNumberWord(after) || after == "und" || after == "oder" || after == "bis" || after == "zu") continue;
        text.replace(begin, hyphen - begin, 1, *digit);
        hyphen = begin + 1;
    }
    return text;
}

void keep_separable_particle(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view closing[] = {".", ",", ";", ":", "!", "?", ")"};
    for (std::size_t k = 1; k + 1 < pretokens.size(); ++k) {
        const std::string& word = pretokens[k].text;
        if (word.size() != 3 || !equalsIgnoringAsciiCase(word, "ein") || pretokens[k].prefix.empty()) continue;
        const Pretoken& mark = pretokens[k + 1];
        if (!mark.prefix.empty() || std::find(std::begin(closing), std::end(closing), mark.text) == std::end(closing)) continue;
        // A run that ends with it ("zwanzig ein") gives it up; one that holds the mark keeps both.
        if (!in_any_run(runs, k + 1)) claim_run(runs, k, k + 2);
    }
}

}  // namespace verbalith::itn::de::cardinal
