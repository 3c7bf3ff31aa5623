#include "verbalith/itn/es/date.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"

namespace verbalith::itn::es::date {

namespace {

constexpr std::string_view months[] = {"enero", "febrero", "marzo",      "abril",   "mayo",      "junio",
                                       "julio", "agosto",  "septiembre", "octubre", "noviembre", "diciembre"};

constexpr std::string_view weekdays[] = {"lunes",  "martes", "mi\xC3\xA9rcoles", "jueves",
                                         "viernes", "s\xC3\xA1" "bado", "domingo"};

std::string lowerRoman(const std::string& numeral) {
    std::string out = numeral;
    for (char& c : out) c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<Int128> parse_day(std::string_view text) {
    const std::string_view t = trim(text);
    if (t == "un" || t == "uno" || t == "una" || t == "primer" || t == "primero") return 1;
    return cardinal::words_to_number(t);
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = trim(std::string_view(lowered));

    if (text.starts_with("siglo ")) {
        if (const std::optional<Int128> n = cardinal::words_to_number(text.substr(6))) {
            if (const std::optional<std::string> numeral = tn::usual_roman_numeral(*n)) return "siglo " + lowerRoman(*numeral);
        }
    }
    constexpr std::string_view christ = " antes de cristo";
    if (text.ends_with(christ)) {
        if (const std::optional<Int128> n = cardinal::words_to_number(trim(text.substr(0, text.size() - christ.size())))) {
            return decimalString(*n) + " a. c.";
        }
    }
    // Both readings below say " de " before the month: most spans hold none.
    if (text.find(" de ") == std::string_view::npos) return std::nullopt;
    for (const std::string_view month : months) {
        const std::string middle = " de " + std::string(month) + " de ";
        const std::size_t at = text.find(middle);
        if (at == std::string_view::npos) continue;
        const std::optional<Int128> day = parse_day(text.substr(0, at));
        const std::optional<Int128> year = cardinal::words_to_number(text.substr(at + middle.size()));
        if (day && year) return decimalString(*day) + " de " + std::string(month) + " de " + decimalString(*year);
        break;
    }
    for (const std::string_view month : months) {
        const std::string ending = " de " + std::string(month);
        if (!text.ends_with(ending)) continue;
        std::string_view dayText = trim(text.substr(0, text.size() - ending.size()));
        std::string leading;
        if (dayText.size() >= 3 && dayText.starts_with("el ")) {
            leading = "el ";
            dayText = trim(dayText.substr(3));
        } else {
            for (const std::string_view weekday : weekdays) {
                if (!dayText.starts_with(weekday)) continue;
                leading = std::string(weekday) + " ";
                dayText = trim(dayText.substr(weekday.size()));
                break;
            }
        }
        const std::optional<Int128> day = parse_day(dayText);
        if (!day) return std::nullopt;
        return leading + decimalString(*day) + ending;
    }
    return std::nullopt;
}

}  // namespace verbalith::itn::es::date
