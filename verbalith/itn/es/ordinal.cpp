#include "verbalith/itn/es/ordinal.hpp"

#include <algorithm>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"

namespace verbalith::itn::es::ordinal {

namespace {

constexpr Gender m = Gender::masculine;
constexpr Gender f = Gender::feminine;
constexpr Gender r = Gender::shortened;

std::string_view indicator(Gender gender) {
    switch (gender) {
    case Gender::feminine: return ".\xC2\xAA";
    case Gender::shortened: return ".\xE1\xB5\x89\xCA\xB3";
    case Gender::masculine: break;
    }
    return ".\xC2\xBA";
}

const Ordinal* find(const std::unordered_map<std::string_view, Ordinal>& table, std::string_view word) {
    const auto found = table.find(word);
    return found == table.end() ? nullptr : &found->second;
}

}  // namespace

const std::vector<std::string_view>& PASSTHROUGH() {
    static const std::vector<std::string_view> list = {
        "primero", "primera", "primer", "segundo", "segunda", "tercero", "tercera", "tercer", "cuarto", "cuarta",
        "quinto", "quinta", "sexto", "sexta", "s\xC3\xA9ptimo", "s\xC3\xA9ptima", "octavo", "octava", "noveno", "novena",
    };
    return list;
}

const std::unordered_map<std::string_view, Ordinal>& ORDINALS() {
    static const std::unordered_map<std::string_view, Ordinal> table = {
        {"d\xC3\xA9" "cimo", {10, m}},          {"d\xC3\xA9" "cima", {10, f}},
        {"und\xC3\xA9" "cimo", {11, m}},        {"und\xC3\xA9" "cima", {11, f}},
        {"decimoprimero", {11, m}},             {"decimoprimera", {11, f}},
        {"decimoprimer", {11, r}},              {"duod\xC3\xA9" "cimo", {12, m}},
        {"duod\xC3\xA9" "cima", {12, f}},       {"decimotercero", {13, m}},
        {"decimotercera", {13, f}},             {"decimocuarto", {14, m}},
        {"decimoquinto", {15, m}},              {"decimosexto", {16, m}},
        {"decimos\xC3\xA9ptimo", {17, m}},      {"decimoctavo", {18, m}},
        {"decimonoveno", {19, m}},              {"vig\xC3\xA9simo", {20, m}},
        {"vig\xC3\xA9sima", {20, f}},           {"vigesimosegundo", {22, m}},
        {"vigesimosegunda", {22, f}},           {"vigesimoctavo", {28, m}},
        {"trig\xC3\xA9simo", {30, m}},          {"trig\xC3\xA9sima", {30, f}},
        {"cuadrag\xC3\xA9simo", {40, m}},       {"quincuag\xC3\xA9simo", {50, m}},
        {"sexag\xC3\xA9simo", {60, m}},         {"septuag\xC3\xA9simo", {70, m}},
        {"octog\xC3\xA9simo", {80, m}},         {"nonag\xC3\xA9simo", {90, m}},
        {"cent\xC3\xA9simo", {100, m}},         {"cent\xC3\xA9sima", {100, f}},
    };
    return table;
}

const std::unordered_map<std::string_view, Ordinal>& ORDINAL_UNITS() {
    static const std::unordered_map<std::string_view, Ordinal> table = {
        {"primero", {1, m}},  {"primera", {1, f}}, {"primer", {1, r}},         {"segundo", {2, m}},
        {"segunda", {2, f}},  {"tercero", {3, m}}, {"tercera", {3, f}},        {"tercer", {3, r}},
        {"cuarto", {4, m}},   {"cuarta", {4, f}},  {"quinto", {5, m}},         {"quinta", {5, f}},
        {"sexto", {6, m}},    {"sexta", {6, f}},   {"s\xC3\xA9ptimo", {7, m}}, {"s\xC3\xA9ptima", {7, f}},
        {"octavo", {8, m}},   {"octava", {8, f}},  {"noveno", {9, m}},         {"novena", {9, f}},
        {"und\xC3\xA9" "cimo", {11, m}}, {"und\xC3\xA9" "cima", {11, f}},
    };
    return table;
}

std::string with_prefix(const std::optional<std::string_view>& prefix, std::string_view text) {
    if (!prefix) return std::string(text);
    return std::string(*prefix) + " " + std::string(text);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = trim(std::string_view(lowered));
    std::optional<std::string_view> prefix;
    std::string_view ordinal = text;
    if (const std::size_t close = text.find(')'); text.starts_with("(") && close != std::string_view::npos) {
        prefix = text.substr(0, close + 1);
        ordinal = trim(text.substr(close + 1));
    } else if (std::find(PASSTHROUGH().begin(), PASSTHROUGH().end(), text) != PASSTHROUGH().end()) {
        return std::string(text);
    }

    Ordinal total{0, m};
    if (const Ordinal* whole = find(ORDINALS(), ordinal)) {
        total = *whole;
    } else {
        const std::vector<std::string_view> words = splitWords(ordinal);
        if (words.size() < 2) return std::nullopt;
        for (const std::string_view word : words) {
            const Ordinal* part = find(ORDINALS(), word);
            if (!part) part = find(ORDINAL_UNITS(), word);
            if (!part) return std::nullopt;
            total = {total.value + part->value, part->gender};
        }
    }
    return with_prefix(prefix, decimalString(Int128{total.value}) + std::string(indicator(total.gender)));
}

}  // namespace verbalith::itn::es::ordinal
