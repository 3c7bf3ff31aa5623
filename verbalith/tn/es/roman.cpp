#include "verbalith/tn/es/roman.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/tn/es/number_words.hpp"
#include "verbalith/tn/es/ordinal.hpp"
#include "verbalith/tn/shared/roman_numerals.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace verbalith::tn::es::roman {

namespace {

const std::vector<std::string_view> feminineNames = {"Ana",      "Beatriz", "Berenguela", "Blanca",    "Catalina", "Cristina",
                                              "Isabel",   "Juana",   "Leonor",     "Margarita", "Maria",    "María",
                                              "Mariana",  "Petronila", "Sancha",   "Teresa",    "Urraca",   "Victoria"};

// The names of kings, queens and popes, the only words a numeral of one letter follows:
// after any other word "I", "V" and "X" name an axis, a type or a window system
// ("Datos X", "Eje X", "Valor V", "Modo I").
const std::vector<std::string_view> rulerNames = {
    "Adriano",   "Alejandro", "Alfonso",  "Amadeo",    "Benedicto", "Bermudo",   "Bonifacio", "Carlos",
    "Clemente",  "Constantino", "Eduardo", "Enrique",  "Federico",  "Felipe",    "Fernando",  "Fruela",
    "García",    "Gregorio",  "Guillermo", "Inocencio", "Jaime",    "Jorge",     "José",      "Juan",
    "Julio",     "León",      "Leopoldo", "Luis",      "Manuel",    "Martín",    "Napoleón",  "Nicolás",
    "Ordoño",    "Otón",      "Pablo",    "Pedro",     "Pío",       "Ramiro",    "Ramón",     "Ricardo",
    "Sancho",    "Sixto",     "Silvestre", "Urbano",   "Víctor"};

// The parts of a book or a work that a numeral counts, by gender ("Capítulo VII" is
// "Capítulo septimo", "Parte II" "Parte segunda"), capitalised as in a heading and
// lower-case as in running text ("véase el capítulo IV"); but a lower-case "título" is
// a document's title ("Sin título X", X a number yet to come).
const std::vector<std::string_view> masculineParts = {"Acto",  "Anexo",    "Apéndice", "Canto", "Capítulo", "Libro",
                                                      "Tomo",  "Volumen",  "Título",   "acto",  "anexo",    "apéndice",
                                                      "canto", "capítulo", "libro",    "tomo",  "volumen"};
const std::vector<std::string_view> feminineParts = {"Escena",  "Etapa",  "Fase",    "Jornada", "Lección", "Parte",
                                                     "Sección", "Temporada", "escena", "etapa", "fase",    "jornada",
                                                     "lección", "parte", "sección", "temporada"};

// An unknown capitalised word ending in "a" or "e" is a verb ("Utilice IV", "Escriba
// VI", where the letters name a value) or a noun, not a king: the names that end so
// are in the lists above.
bool endsLikeAVerb(std::string_view word) {
    return word.ends_with('a') || word.ends_with('e');
}

const std::vector<std::string_view> functionWords = {
    "El", "La", "Los", "Las", "Lo", "Un", "Una", "Unos", "Unas", "De", "Del", "Al", "En", "Con",
    "Por", "Para", "Su", "Sus", "Es", "Son", "Fue", "Y", "O", "Ni", "Que", "Se", "Mi", "Tu",
    // Unix's "System V" names a system, not a king.
    "System"};

// A capital, then lower-case letters only ("Carlos", "Ramón").
bool isName(std::string_view word) {
    bool first = true;
    for (std::size_t at = 0; at < word.size();) {
        const char32_t c = platform::unicode::decodeNext(word, at);
        const bool upper = platform::unicode::isUppercaseLetter(c);
        const bool lower = platform::unicode::generalCategory(c) == platform::unicode::GeneralCategory::Ll;
        if (first ? !upper : !lower) return false;
        first = false;
    }
    for (const std::string_view ending : noun_endings()) {
        if (word.ends_with(ending)) return false;
    }
    if (endsLikeAVerb(word)) return false;
    return word.size() >= 2 && !first &&
           std::find(functionWords.begin(), functionWords.end(), word) == functionWords.end();
}

}  // namespace

std::string roman_numeral(int value) {
    return tn::roman_numeral(value);
}

const std::vector<std::string_view>& function_words() {
    return functionWords;
}

const std::vector<std::string_view>& noun_endings() {
    // Nouns of an action or a quality ("Posición X", "Desplazamiento X") are no names.
    static const std::vector<std::string_view> endings = {"ci\xC3\xB3n", "si\xC3\xB3n", "miento", "dad"};
    return endings;
}

const std::vector<std::string_view>& feminine_names() {
    return feminineNames;
}

const std::vector<std::string_view>& ruler_names() {
    return rulerNames;
}

const std::vector<std::string_view>& part_nouns(bool feminine) {
    return feminine ? feminineParts : masculineParts;
}

std::optional<int> roman_value(std::string_view text) {
    // I, V and X only: "vitamina C" or "Tipo D" are no numbers.
    const std::optional<int> value = tn::roman_value(text);
    if (!value || *value > 39) return std::nullopt;
    return value;
}

bool is_feminine_name(std::string_view name) {
    return std::find(feminineNames.begin(), feminineNames.end(), name) != feminineNames.end();
}

std::string after_name(int value, bool feminine) {
    if (value <= 10) return std::string(ordinal::ordinal_word(value, feminine));
    return number_to_words(value);
}

bool is_century_word(std::string_view word) {
    return word == "siglo" || word == "Siglo" || word == "siglos" || word == "Siglos";
}

std::optional<std::string> parse(std::string_view span) {
    // A numeral after a word: a space and one of I, V and X at least. Asked of every
    // window, so one pass over its bytes (find_first_of searches the three per byte).
    const bool numeral = std::any_of(span.begin(), span.end(), [](char c) { return c == 'I' || c == 'V' || c == 'X'; });
    if (!numeral || span.find(' ') == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(trim(span));
    if (words.size() != 2 && words.size() != 4) return std::nullopt;
    const std::optional<int> value = roman_value(words[1]);
    if (!value) return std::nullopt;
    const std::string head(words[0]);
    if (is_century_word(words[0])) {
        std::string out = head + " " + number_to_words(*value);
        if (words.size() == 2) return out;
        // "siglos XIX y XX".
        const std::optional<int> second = roman_value(words[3]);
        if (words[2] != "y" || !second) return std::nullopt;
        return out + " y " + number_to_words(*second);
    }
    if (words.size() != 2) return std::nullopt;
    const auto listed = [&](const std::vector<std::string_view>& list) {
        return std::find(list.begin(), list.end(), words[0]) != list.end();
    };
    const bool feminine = is_feminine_name(words[0]) || listed(feminineParts);
    if (feminine || listed(rulerNames) || listed(masculineParts)) return head + " " + after_name(*value, feminine);
    // After any other name only a numeral of two letters or more: "Haldric II".
    if (words[1].size() == 1 || !isName(words[0])) return std::nullopt;
    return head + " " + after_name(*value, false);
}

}  // namespace verbalith::tn::es::roman
