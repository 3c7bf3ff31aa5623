#include "verbalith/tn/es/agreement.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/tn/es/measure.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/shared/spaced_words.hpp"

namespace verbalith::tn::es {

namespace {

// The word without the punctuation that closes it.
std::string_view bare(std::string_view word) {
    while (!word.empty() && std::string_view(",.;:!?)\"").find(word.back()) != std::string_view::npos)
        word.remove_suffix(1);
    return word;
}

// Lower-case letters only (with Spanish accents): a word that can be a noun.
bool isLowerWord(std::string_view word) {
    if (word.size() < 2) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(word[k]);
        if (isAsciiLower(static_cast<char>(c))) continue;
        if (c == 0xC3 && k + 1 < word.size()) {  // á é í ó ú ñ ü
            const unsigned char d = static_cast<unsigned char>(word[k + 1]);
            if (d == 0xA1 || d == 0xA9 || d == 0xAD || d == 0xB3 || d == 0xBA || d == 0xB1 || d == 0xBC) {
                ++k;
                continue;
            }
        }
        return false;
    }
    return true;
}

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

// Words after a number that are no noun it counts.
bool isFunctionWord(std::string_view word) {
    static constexpr std::array<std::string_view, 59> words = {
        "de", "del", "y", "e", "o", "u", "a", "al", "en", "por", "para", "con", "sin", "que", "es", "son", "fue",
        "era", "eran", "fueron", "más", "menos", "el", "la", "los", "las", "lo", "se", "me", "te", "le", "les",
        "su", "sus", "mi", "mis", "un", "una", "ni", "si", "no", "sobre", "entre", "hasta", "desde", "hacia",
        "como", "cuando", "donde", "pero", "ya", "muy", "mil", "millones", "millón", "billones", "cientos"};
    static constexpr std::array<std::string_view, 12> months = {
        "enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
        "noviembre", "diciembre"};
    // Units are read by the measure reader; a count of hours, minutes or times agrees as any
    // noun's does (veintiuna horas, veintiún minutos, treinta y una veces).
    return isOneOf(word, words) || isOneOf(word, months) || measure::UNITS().contains(word);
}

bool isFeminine(std::string_view noun) {
    static constexpr std::array<std::string_view, 32> masculine = {
        "día", "días", "mapa", "mapas", "problema", "problemas", "programa", "programas", "sistema", "sistemas",
        "tema", "temas", "idioma", "idiomas", "planeta", "planetas", "dálmata", "dálmatas", "poema", "poemas",
        "clima", "climas", "sofá", "sofás", "avión", "aviones", "camión", "camiones", "millón", "millones",
        "guion", "guiones"};
    static constexpr std::array<std::string_view, 35> feminine = {
        "mujer", "mujeres", "vez", "veces", "noche", "noches", "calle", "calles", "ley", "leyes", "flor", "flores",
        "clase", "clases", "parte", "partes", "imagen", "imágenes", "red", "redes", "llave", "llaves", "fuente",
        "fuentes", "muerte", "muertes", "frase", "frases", "base", "bases", "torre", "torres", "madre", "madres",
        "tarde"};
    if (isOneOf(noun, masculine)) return false;
    if (isOneOf(noun, feminine)) return true;
    for (std::string_view ending : {"a", "as", "ión", "iones", "dad", "dades", "tad", "tades", "tud", "tudes", "umbre",
                                    "umbres"})
        if (noun.ends_with(ending)) return true;
    return false;
}

// Digits, or groups of three after a first of one to three joined by dots ("1.000"): the count.
std::optional<std::int64_t> count(std::string_view word) {
    if (word.empty() || word.size() > 15 || (word.size() > 1 && word[0] == '0')) return std::nullopt;
    const bool grouped = word.find('.') != std::string_view::npos;
    std::int64_t value = 0;
    std::size_t group = 0;
    for (std::size_t k = 0; k < word.size(); ++k) {
        if (word[k] == '.') {
            if (group == 0 || group > 3 || (k > group && group != 3)) return std::nullopt;
            group = 0;
            continue;
        }
        if (word[k] < '0' || word[k] > '9') return std::nullopt;
        value = value * 10 + (word[k] - '0');
        ++group;
    }
    if (grouped && group != 3) return std::nullopt;
    return value;
}

// The count's words agreeing with the noun, or none when they are the readers' own.
std::optional<std::string> agreeing(std::int64_t value, bool feminine) {
    std::string words = number_to_words(value);
    if (words.find("millon") != std::string::npos || words.find("billon") != std::string::npos) return std::nullopt;
    const std::string said = words;
    if (feminine) {
        for (std::size_t at; (at = words.find("ientos")) != std::string::npos;) words.replace(at, 6, "ientas");
        if (words == "uno" || words.ends_with(" uno") || words.ends_with("iuno")) words.back() = 'a';
    } else {
        words = apocope_uno(words);
        if (words.ends_with("veintiun")) words.replace(words.size() - 2, 2, "ún");
    }
    if (words == said) return std::nullopt;
    return words;
}

// A count before a unit whose name is feminine, with the unit's name: "1 h" is "una hora",
// "300 t" "trescientas toneladas". Units of a masculine name, and counts that read the
// same in both genders, are left to the measure reader.
std::optional<std::string> feminineMeasure(std::int64_t value, std::string_view key) {
    const UnitTable& units = measure::UNITS();
    const auto unit = units.find(key);
    if (unit == units.end()) return std::nullopt;
    const std::string_view name = unit->second.singular;
    if (!isFeminine(name.substr(0, name.find(' ')))) return std::nullopt;
    std::optional<std::string> words = agreeing(value, true);
    if (!words) return std::nullopt;
    return *words + " " + std::string(value == 1 ? name : unit->second.plural);
}

// A count joined to a unit of more than one letter ("1lb", "21mph"), as the measure
// reader takes them.
std::optional<std::string> joinedFeminineMeasure(std::string_view word) {
    const std::size_t digits = word.find_first_not_of("0123456789.");
    if (digits == 0 || digits == std::string_view::npos || word.size() - digits < 2) return std::nullopt;
    const auto value = count(word.substr(0, digits));
    if (!value) return std::nullopt;
    return feminineMeasure(*value, word.substr(digits));
}

// Titles a feminine article or determiner makes feminine: "la Lic." is "la licenciada".
std::optional<std::string_view> feminineTitle(std::string_view title) {
    static constexpr std::pair<std::string_view, std::string_view> titles[] = {
        {"Lic.", "licenciada"}, {"Lic", "licenciada"},  {"Ing.", "ingeniera"},   {"Ing", "ingeniera"},
        {"Arq.", "arquitecta"}, {"Arq", "arquitecta"}, {"Prof.", "profesora"}, {"Prof", "profesora"}};
    for (const auto& [written, spoken] : titles)
        if (title == written) return spoken;
    return std::nullopt;
}

bool isFeminineDeterminer(std::string_view word) {
    static constexpr std::array<std::string_view, 10> words = {"la", "La", "una", "Una", "esta", "Esta",
                                                               "nuestra", "Nuestra", "otra", "Otra"};
    return isOneOf(word, words);
}

// "1.er" and "3.er": the ordinal shortened before its noun.
std::optional<std::string_view> shortOrdinal(std::string_view word) {
    if (word == "1.er" || word == "1er" || word == "1.\xE1\xB5\x89\xCA\xB3") return "primer";
    if (word == "3.er" || word == "3er" || word == "3.\xE1\xB5\x89\xCA\xB3") return "tercer";
    return std::nullopt;
}

}  // namespace

std::string agree_with_nouns(std::string_view text) {
    const std::vector<SpacedWord> words = spaced_words(text);
    std::string out;
    const std::size_t leading = text.find_first_not_of(" \t\n");
    out += text.substr(0, std::min(leading, text.size()));
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::string_view word = words[k].word;
        const std::string_view next = k + 1 < words.size() ? bare(words[k + 1].word) : std::string_view();
        const std::string_view closing = word.substr(bare(word).size());
        std::optional<std::string> spoken;
        const bool nounNext = isLowerWord(next) && !isFunctionWord(next);
        if (const auto ordinal = shortOrdinal(bare(word)); ordinal && closing.empty() && nounNext) {
            spoken = std::string(*ordinal);
        } else if (const auto title = feminineTitle(word); title && k > 0 && isFeminineDeterminer(words[k - 1].word)) {
            spoken = std::string(*title);
        } else if (word == "km" && k + 1 < words.size() && count(next) && !(k > 0 && count(bare(words[k - 1].word)))) {
            spoken = "kilómetro";
        } else if (const auto value = count(word); value && nounNext && !(k > 0 && words[k - 1].word == "km")) {
            spoken = agreeing(*value, isFeminine(next));
        } else if (const auto measure = value && k + 1 < words.size() ? feminineMeasure(*value, next) : std::nullopt) {
            // The unit is said here too, so it is taken with its closing marks and blank.
            ++k;
            out += *measure;
            out += words[k].word.substr(next.size());
            out += words[k].blank;
            continue;
        } else if ((spoken = joinedFeminineMeasure(bare(word)))) {
            *spoken += closing;
        }
        out += spoken ? *spoken : std::string(word);
        out += words[k].blank;
    }
    return out;
}

}  // namespace verbalith::tn::es
