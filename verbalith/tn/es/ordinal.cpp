#include "verbalith/tn/es/ordinal.hpp"

#include <cstdint>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/european_number.hpp"
#include "verbalith/tn/shared/number_taggers.hpp"

namespace verbalith::tn::es::ordinal {

namespace {

constexpr std::string_view masculineWords[] = {
    "primero", "segundo", "tercero", "cuarto", "quinto", "sexto", "septimo", "octavo", "noveno", "decimo",
    "undecimo", "duodecimo", "decimotercero", "decimocuarto", "decimoquinto", "decimosexto", "decimoseptimo",
    "decimoctavo", "decimonoveno", "vigesimo"};
constexpr std::string_view feminineWords[] = {
    "primera", "segunda", "tercera", "cuarta", "quinta", "sexta", "septima", "octava", "novena", "decima",
    "undecima", "duodecima", "decimotercera", "decimocuarta", "decimoquinta", "decimosexta", "decimoseptima",
    "decimoctava", "decimonovena", "vigesima"};

constexpr std::string_view tensWords[] = {"",          "",           "vigesimo",  "trigesimo",  "cuadragesimo",
                                         "quincuagesimo", "sexagesimo", "septuagesimo", "octogesimo", "nonagesimo"};
constexpr std::string_view hundredsWords[] = {"",           "centesimo",  "ducentesimo",     "tricentesimo",
                                              "cuadringentesimo", "quingentesimo", "sexcentesimo", "septingentesimo",
                                              "octingentesimo",   "noningentesimo"};

// 1 to 999, masculine.
std::string belowThousand(std::int64_t value) {
    if (value <= 20) return std::string(masculineWords[value - 1]);
    std::string out;
    const auto add = [&](std::string_view word) {
        if (!out.empty()) out += ' ';
        out += word;
    };
    if (value >= 100) add(hundredsWords[value / 100]);
    const std::int64_t rest = value % 100;
    if (rest > 0 && rest <= 20) add(masculineWords[rest - 1]);
    if (rest > 20) {
        add(tensWords[rest / 10]);
        if (rest % 10 > 0) add(masculineWords[rest % 10 - 1]);
    }
    return out;
}

// "milesimo", "dosmilesimo", "veintiunmilesimo": the count is joined to the scale word.
std::string scaled(std::int64_t count, std::string_view scale) {
    if (count == 1) return std::string(scale);
    std::string out;
    for (const char c : apocope_uno(number_to_words(count))) {
        if (c != ' ') out += c;
    }
    return out + std::string(scale);
}

std::string masculineOrdinal(std::int64_t value) {
    std::string out;
    const auto add = [&](const std::string& words) {
        if (words.empty()) return;
        if (!out.empty()) out += ' ';
        out += words;
    };
    if (value >= 1000000) add(scaled(value / 1000000, "millonesimo"));
    if (value / 1000 % 1000 > 0) add(scaled(value / 1000 % 1000, "milesimo"));
    if (value % 1000 > 0) add(belowThousand(value % 1000));
    return out;
}

// The digits in front of the ending: plain, or grouped by threes ("1.000", "1 000").
std::optional<std::int64_t> ordinalValue(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    if (isAsciiDigits(digits)) return parse_int64_digits(digits);
    const std::optional<EuropeanNumber> number = read_european_number(digits);
    if (!number || number->negative || number->fraction || number->groupedBy == 0 || number->groupedBy == ',') {
        return std::nullopt;
    }
    return parse_int64_digits(number->integer);
}

struct Ending {
    std::string_view text;
    bool isFeminine;
};
// The ordinal indicators "º" and "ª" and the superscript letters ("1.ᵉʳ", "2.ᵃ") too;
// a longer ending before the shorter one it ends with.
constexpr Ending endings[] = {{".\xC2\xBA", false}, {"\xC2\xBA", false}, {".\xC2\xAA", true}, {"\xC2\xAA", true},
                              {".\xE1\xB5\x89\xCA\xB3", false}, {"\xE1\xB5\x89\xCA\xB3", false},
                              {".\xE1\xB5\x92\xCB\xA2", false}, {"\xE1\xB5\x92\xCB\xA2", false},
                              {".\xE1\xB5\x83\xCB\xA2", true},  {"\xE1\xB5\x83\xCB\xA2", true},
                              {".\xE1\xB5\x92", false}, {"\xE1\xB5\x92", false}, {".\xE1\xB5\x83", true}, {"\xE1\xB5\x83", true},
                              {".a", true},          {".as", true},       {".o", false},         {".os", false},
                              {".er", false},        {"er", false},       {"os", false},         {"as", true},
                              {"a", true},           {"o", false}};

}  // namespace

std::string_view ordinal_word(std::int64_t value, bool feminine) {
    if (value < 1 || value > 20) return {};
    return (feminine ? feminineWords : masculineWords)[value - 1];
}

std::string ordinal_words(std::int64_t value, bool feminine) {
    if (value < 1) return {};
    if (value >= 1000000000) return number_to_words(value);
    std::string words = masculineOrdinal(value);
    if (!feminine) return words;
    // Every word of a feminine ordinal ends in "a" ("vigesima primera", "dosmilesima").
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == 'o' && (i + 1 == words.size() || words[i + 1] == ' ')) words[i] = 'a';
    }
    return words;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    // The number in front of the ending starts with a digit.
    if (text.size() < 2 || text[0] < '0' || text[0] > '9') return std::nullopt;
    for (const Ending& ending : endings) {
        if (!text.ends_with(ending.text)) continue;
        const std::string_view digits = text.substr(0, text.size() - ending.text.size());
        const std::optional<std::int64_t> value = ordinalValue(digits);
        if (!value || *value < 1) return std::nullopt;
        return ordinal_words(*value, ending.isFeminine);
    }
    return std::nullopt;
}

}  // namespace verbalith::tn::es::ordinal
