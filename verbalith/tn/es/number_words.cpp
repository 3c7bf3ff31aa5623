#include "verbalith/tn/es/number_words.hpp"

#include <vector>

namespace verbalith::tn::es {

namespace {

constexpr const char* small[] = {
    "cero",      "uno",        "dos",        "tres",       "cuatro",    "cinco",      "seis",       "siete",
    "ocho",      "nueve",      "diez",       "once",       "doce",       "trece",      "catorce",   "quince",
    "dieciseis", "diecisiete", "dieciocho",  "diecinueve", "veinte",     "veintiuno",  "veintidos", "veintitres",
    "veinticuatro", "veinticinco", "veintiseis", "veintisiete", "veintiocho", "veintinueve"};
constexpr const char* tens[] = {"treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
constexpr const char* hundreds[] = {"ciento",     "doscientos",  "trescientos", "cuatrocientos", "quinientos",
                                    "seiscientos", "setecientos", "ochocientos", "novecientos"};

struct Scale {
    const char* singular;
    std::uint64_t value;
    const char* plural;
};
constexpr Scale scales[] = {{"billon", 1'000'000'000'000ULL, "billones"},
                            {"millon", 1'000'000ULL, "millones"},
                            {"mil", 1'000ULL, "mil"}};

}  // namespace

const DigitWords& digit_words() {
    static constexpr DigitWords words = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve"};
    return words;
}

std::string chunk_to_words(std::uint32_t n) {
    if (n == 100) return "cien";
    std::string out;
    if (n >= 100) out = hundreds[n / 100 % 10 - 1];
    const std::uint32_t r = n % 100;
    if (r == 0) return out;
    if (!out.empty()) out.push_back(' ');
    if (r >= 30) {
        out += tens[r / 10 - 3];
        if (r % 10 != 0) out += std::string(" y ") + small[r % 10];
    } else {
        out += small[r];
    }
    return out;
}

std::string unsigned_to_words(std::uint64_t n) {
    std::vector<std::string> parts;
    for (const Scale& scale : scales) {
        if (n < scale.value) continue;
        const std::uint64_t c = n / scale.value;
        n %= scale.value;
        // Beyond the group words the count is spoken whole: 10^9 is "mil millones".
        const std::string count = c < 1000 ? chunk_to_words(static_cast<std::uint32_t>(c)) : unsigned_to_words(c);
        if (scale.value == 1000) {
            parts.push_back(c == 1 ? std::string("mil") : count + " mil");
        } else {
            parts.push_back(c == 1 ? std::string("un ") + scale.singular : count + " " + scale.plural);
        }
    }
    if (n != 0) parts.push_back(chunk_to_words(static_cast<std::uint32_t>(n)));
    std::string out;
    for (const std::string& part : parts) {
        if (!out.empty()) out.push_back(' ');
        out += part;
    }
    return out;
}

std::string number_to_words(std::int64_t n) {
    if (n == 0) return "cero";
    if (n > 0) return unsigned_to_words(static_cast<std::uint64_t>(n));
    return "menos " + unsigned_to_words(std::uint64_t(0) - static_cast<std::uint64_t>(n));
}

std::string apocope_uno(std::string_view words) {
    if (words == "uno" || words.ends_with(" uno") || words.ends_with("iuno")) {
        return std::string(words.substr(0, words.size() - 1));
    }
    return std::string(words);
}

std::string spell_digits(std::string_view text) {
    return spell_digits_with(text, digit_words());
}

}  // namespace verbalith::tn::es
