#include "verbalith/tn/es/ordinal.hpp"

#include <cstdint>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/tn/es/number_words.hpp"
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

struct Ending {
    std::string_view text;
    bool isFeminine;
};
// The ordinal indicators "º" and "ª" too ("1.º", "2ª"); a longer ending before the
// shorter one it ends with.
constexpr Ending endings[] = {{".\xC2\xBA", false}, {"\xC2\xBA", false}, {".\xC2\xAA", true}, {"\xC2\xAA", true},
                              {".a", true},          {".as", true},       {".o", false},         {".os", false},
                              {".er", false},        {"er", false},       {"os", false},         {"as", true},
                              {"a", true},           {"o", false}};

}  // namespace

std::string_view ordinal_word(std::int64_t value, bool feminine) {
    if (value < 1 || value > 20) return {};
    return (feminine ? feminineWords : masculineWords)[value - 1];
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view text = trim(span);
    if (text.size() < 2) return std::nullopt;
    for (const Ending& ending : endings) {
        if (!text.ends_with(ending.text)) continue;
        const std::string_view digits = text.substr(0, text.size() - ending.text.size());
        const std::optional<std::int64_t> value = parse_int64_digits(digits);
        if (digits.empty() || !isAsciiDigits(digits) || !value || *value < 1) return std::nullopt;
        if (*value <= 20) return std::string(ordinal_word(*value, ending.isFeminine));
        return number_to_words(*value);
    }
    return std::nullopt;
}

}  // namespace verbalith::tn::es::ordinal
