#include "verbalith/itn/fr/date.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/fr/cardinal.hpp"

namespace verbalith::itn::fr::date {

namespace {

constexpr std::string_view months[] = {"janvier", "f\xC3\xA9vrier", "mars",      "avril",   "mai",      "juin",
                                       "juillet", "ao\xC3\xBBt",    "septembre", "octobre", "novembre", "d\xC3\xA9" "cembre"};

std::optional<std::string> dayOf(std::string_view text) {
    const std::string_view t = trim(text);
    if (t == "premier" || t == "premi\xC3\xA8re") return std::string("1\xE1\xB5\x89\xCA\xB3");
    const std::optional<Int128> n = cardinal::words_to_number(t);
    if (!n) return std::nullopt;
    return decimalString(*n);
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    return parse_lowered(span, lowercase(span));
}

std::optional<std::string> parse_lowered(std::string_view, std::string_view lowered) {
    const std::string_view text = trim(lowered);
    for (const std::string_view month : months) {
        const std::size_t at = text.find(month);
        if (at == std::string::npos) continue;
        const std::optional<std::string> day = dayOf(std::string_view(text).substr(0, at));
        if (!day) break;
        const std::string_view rest = trim(std::string_view(text).substr(at + month.size()));
        if (rest.empty()) return *day + " " + std::string(month);
        const std::optional<Int128> year = cardinal::words_to_number(rest);
        if (!year) break;
        return *day + " " + std::string(month) + " " + decimalString(*year);
    }
    // The month once, at the end.
    for (const std::string_view month : months) {
        const std::size_t at = text.find(month);
        if (at == std::string::npos) continue;
        if (text.find(month, at + month.size()) != std::string::npos || !trim(std::string_view(text).substr(at + month.size())).empty()) {
            continue;
        }
        const std::optional<std::string> day = dayOf(std::string_view(text).substr(0, at));
        if (!day) return std::nullopt;
        return *day + " " + std::string(month);
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::fr::date
