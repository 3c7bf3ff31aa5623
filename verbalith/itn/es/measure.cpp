#include "verbalith/itn/es/measure.hpp"

#include <cstdint>
#include <unordered_set>
#include <utility>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/itn/es/decimal.hpp"
#include "verbalith/itn/es/fraction.hpp"
#include "verbalith/itn/es/time.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::es::measure {

namespace {

struct Unit {
    std::string_view spoken[4];  // plural before singular; empty names unused
    std::string_view symbol;
};

// Every row stands before the rows whose forms end like its own, so the first ending
// found is the longest unit.
constexpr Unit units[] = {
    {{"kil\xC3\xB3metros por hora", "kil\xC3\xB3metro por hora"}, "kph"},
    {{"millas por hora", "milla por hora"}, "mph"},
    {{"metros por hora", "metro por hora"}, "m/h"},
    {{"metros c\xC3\xBA" "bicos", "metro c\xC3\xBA" "bico"}, "m\xC2\xB3"},
    {{"metros por segundo", "metro por segundo"}, "m/s"},
    // The way there says the units without accents ("cinco kilometros").
    {{"kil\xC3\xB3metros", "kilometros", "kil\xC3\xB3metro", "kilometro"}, "km"},
    {{"cent\xC3\xADmetros", "centimetros", "cent\xC3\xADmetro", "centimetro"}, "cm"},
    {{"mil\xC3\xADmetros", "milimetros", "mil\xC3\xADmetro", "milimetro"}, "mm"},
    {{"metros", "metro"}, "m"},
    {{"kilogramos", "kilogramo", "kilos", "kilo"}, "kg"},
    {{"miligramos", "miligramo"}, "mg"},
    {{"gramos", "gramo"}, "g"},
    {{"mililitros", "mililitro"}, "ml"},
    {{"litros", "litro"}, "l"},
    // Running text writes a time's units as words ("24 horas", "30 minutos"): no symbol,
    // the word said is written.
    {{"horas", "hora"}, ""},
    {{"segundos", "segundo"}, ""},
    {{"minutos", "minuto"}, ""},
    {{"grados farenheit", "grados fahrenheit", "grado farenheit", "grado fahrenheit"}, "\xC2\xB0 F"},
    {{"grados celsius", "grado celsius"}, "\xC2\xB0 C"},
    {{"grados", "grado"}, "\xC2\xB0"},
    {{"por ciento", "porciento"}, "%"},
    {{"millas", "milla"}, "mi"},
    {{"toneladas", "tonelada"}, "t"},
    {{"onzas", "onza"}, "oz"},
    {{"kilobytes", "kilobyte"}, "KB"},
    {{"megabytes", "megabyte"}, "MB"},
    {{"gigabytes", "gigabyte"}, "GB"},
    {{"terabytes", "terabyte"}, "TB"},
    // Units the way there says by their names ("44100 Hz", "512 KB").
    {{"kilohercios", "kilohercio"}, "kHz"},
    {{"megahercios", "megahercio"}, "MHz"},
    {{"gigahercios", "gigahercio"}, "GHz"},
    {{"hercios", "hercio"}, "Hz"},
};

// What is written for a unit said `said`: its symbol, or the word itself.
std::string written(const Unit& unit, std::string_view said) {
    return std::string(unit.symbol.empty() ? said : unit.symbol);
}

std::string_view withoutEnding(std::string_view text, std::string_view ending) {
    return trim(text.substr(0, text.size() - ending.size()));
}

// Whether the text ends with the three parts one after the other; the parts are looked
// at in place, as every unit form is tried on every window.
bool endsWithParts(std::string_view text, std::string_view a, std::string_view b, std::string_view c = {}) {
    if (text.size() < a.size() + b.size() + c.size()) return false;
    const std::string_view tail = text.substr(text.size() - a.size() - b.size() - c.size());
    return tail.starts_with(a) && tail.substr(a.size()).starts_with(b) && tail.ends_with(c);
}

// The text before an ending of `size` bytes, trimmed.
std::string_view withoutEnding(std::string_view text, std::size_t size) {
    return trim(text.substr(0, text.size() - size));
}

// "a + b = r" or "a - b = r"; the sum itself is not checked.
std::optional<std::string> sum(std::string_view text) {
    constexpr std::string_view equals = " es igual a ";
    const std::size_t at = text.find(equals);
    if (at == std::string_view::npos) return std::nullopt;
    const std::optional<Int128> result = cardinal::words_to_number(trim(text.substr(at + equals.size())));
    if (!result) return std::nullopt;
    const std::string_view left = trim(text.substr(0, at));
    constexpr std::pair<std::string_view, std::string_view> operators[] = {{" m\xC3\xA1s ", " + "}, {" menos ", " - "}};
    for (const auto& [word, written] : operators) {
        const std::size_t op = left.find(word);
        if (op == std::string_view::npos) continue;
        const std::optional<Int128> a = cardinal::words_to_number(trim(left.substr(0, op)));
        const std::optional<Int128> b = cardinal::words_to_number(trim(left.substr(op + word.size())));
        if (!a || !b) return std::nullopt;
        return decimalString(*a) + std::string(written) + decimalString(*b) + " = " + decimalString(*result);
    }
    return std::nullopt;
}

// "menos " in front: the sign and the text after it.
std::pair<std::string_view, std::string_view> signed_(std::string_view text) {
    if (text.size() >= 6 && text.starts_with("menos ")) return {"-", text.substr(6)};
    return {"", text};
}

// "dos kilos y medio" and "dos y medio kilos"; the first ending that fits decides.
std::optional<std::string> halves(std::string_view text) {
    const auto [sign, rest] = signed_(text);
    for (const Unit& unit : units) {
        for (const std::string_view w : unit.spoken) {
            if (w.empty()) continue;
            std::optional<std::string_view> number;
            for (const std::string_view half : {std::string_view(" y medio"), std::string_view(" y media")}) {
                if (!number && endsWithParts(rest, " ", w, half)) number = withoutEnding(rest, 1 + w.size() + half.size());
            }
            if (!number && rest.ends_with(w)) {
                const std::string_view head = withoutEnding(rest, w);
                if (head.ends_with(" y medio") || head.ends_with(" y media")) number = withoutEnding(head, " y medio");
            }
            if (!number) continue;
            const std::optional<Int128> value = cardinal::words_to_number(*number);
            if (!value) return std::nullopt;
            // A unit written as its word keeps the half where it was said: "2 horas y media".
            if (unit.symbol.empty()) return std::string(sign) + decimalString(*value) + std::string(rest.substr(static_cast<std::size_t>(number->data() + number->size() - rest.data())));
            return std::string(sign) + decimalString(*value) + " 1/2 " + std::string(unit.symbol);
        }
    }
    return std::nullopt;
}

std::optional<std::string> fractionOfUnit(std::string_view text) {
    for (const Unit& unit : units) {
        for (const std::string_view w : unit.spoken) {
            if (w.empty()) continue;
            if (!endsWithParts(text, " de ", w)) continue;
            if (const std::optional<std::string> f = fraction::parse(withoutEnding(text, 4 + w.size()))) {
                return *f + " " + written(unit, w);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> decimalOfUnit(std::string_view text) {
    // A decimal said with "punto" was written with a full stop ("1.6mm"), and comes back so.
    if (text.find(" coma ") == std::string_view::npos && text.find(" punto ") == std::string_view::npos) return std::nullopt;
    for (const Unit& unit : units) {
        for (const std::string_view w : unit.spoken) {
            if (w.empty()) continue;
            if (!text.ends_with(w)) continue;
            if (const std::optional<std::string> d = decimal::parse(withoutEnding(text, w))) {
                return *d + " " + written(unit, w);
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> quantity(std::string_view text) {
    const auto [sign, rest] = signed_(text);
    for (const Unit& unit : units) {
        for (const std::string_view w : unit.spoken) {
            if (w.empty()) continue;
            if (!rest.ends_with(w)) continue;
            const std::string_view number = withoutEnding(rest, w);
            if (number.empty()) continue;
            std::int64_t value = 1;
            // "espere un segundo", "una hora": the article before a unit written as its word stays.
            if ((number == "un" || number == "una") && unit.symbol.empty()) return std::nullopt;
            if (number != "un" && number != "una") {
                const std::optional<Int128> n = cardinal::words_to_number(number);
                if (!n) return std::nullopt;
                value = static_cast<std::int64_t>(*n);
            }
            return std::string(sign) + decimalString(Int128{value}) + " " + written(unit, w);
        }
    }
    return std::nullopt;
}

}  // namespace

// Every reading but a sum ends with a unit's name, or with one and a half after it: a text
// whose last word, before " y medio", ends no name is none of them, as most windows are.
bool mayEndWithUnit(std::string_view text) {
    const auto lastWord = [](std::string_view t) {
        const std::size_t space = t.rfind(' ');
        return space == std::string_view::npos ? t : t.substr(space + 1);
    };
    static const std::unordered_set<std::string_view> names = [&] {
        std::unordered_set<std::string_view> out;
        for (const Unit& unit : units) {
            for (const std::string_view w : unit.spoken) {
                if (!w.empty()) out.insert(lastWord(w));
            }
        }
        return out;
    }();
    if (names.count(lastWord(text)) > 0) return true;
    for (const std::string_view half : {std::string_view(" y medio"), std::string_view(" y media")}) {
        if (text.ends_with(half) && names.count(lastWord(text.substr(0, text.size() - half.size()))) > 0) return true;
    }
    return false;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view text = trim(std::string_view(lowered));
    if (std::optional<std::string> out = sum(text)) return out;
    if (!mayEndWithUnit(text)) return std::nullopt;
    if (std::optional<std::string> out = halves(text)) return out;
    if (std::optional<std::string> out = fractionOfUnit(text)) return out;
    if (std::optional<std::string> out = decimalOfUnit(text)) return out;
    return quantity(text);
}

void keep_ordinal_second(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 1; k + 1 < pretokens.size(); ++k) {
        // Asked of every word: the length first, before any lower-casing.
        if (pretokens[k].text.size() != 7 || pretokens[k - 1].text.size() != 2) continue;
        if (lowercase(pretokens[k].text) != "segundo" || lowercase(pretokens[k - 1].text) != "un") continue;
        if (!time::may_follow_time(pretokens, k + 1)) claim_run(runs, k - 1, k + 2);
    }
}

}  // namespace verbalith::itn::es::measure
