#include "verbalith/itn/es/electronic.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/es/cardinal.hpp"
#include "verbalith/itn/shared/address_window.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::es::electronic {

namespace {

constexpr std::pair<std::string_view, std::string_view> spokenCharacters[] = {
    {"arroba", "@"}, {"punto", "."}, {"barra", "/"}, {"guion", "-"}, {"gui\xC3\xB3n", "-"}, {"tilde", "~"},
    {"ce", "c"},     {"cu", "q"},    {"de", "d"},    {"efe", "f"},   {"ele", "l"},
    {"eme", "m"},    {"ene", "n"},   {"equis", "x"}, {"ere", "r"},   {"ese", "s"},
    {"ge", "g"},     {"hache", "h"}, {"jota", "j"},  {"ka", "k"},    {"pe", "p"},
    {"te", "t"},     {"ye", "y"},    {"zeta", "z"},
};

// Word groups, each written as one character when all its words follow in order.
// "guion bajo" and "tilde" are how the other direction says "_" and "~".
constexpr SpelledGroup groups[] = {
    {"guion bajo", "_"},
    {"gui\xC3\xB3n bajo", "_"},
    {"dos puntos", ":"},
    {"doble ve", "w"},
    {"signo de interrogaci\xC3\xB3n", "?"},
    {"signo igual", "="},
    {"i griega", "y"},
};

std::size_t countOf(std::string_view text, std::string_view pattern) {
    std::size_t count = 0;
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + pattern.size())) {
        ++count;
    }
    return count;
}

// A word written as what it spells; false for a word that holds a mark of the sentence
// ("#", "(dos)"), which no spoken address holds: the address is not read through it.
bool appendWord(std::string& out, std::string_view word) {
    for (const auto& [spoken, written] : spokenCharacters) {
        if (word == spoken) {
            out += written;
            return true;
        }
    }
    const auto mark = [](char c) {
        return static_cast<unsigned char>(c) < 0x80 && !(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9');
    };
    // The marks stand at a word's ends ("#", "(dos)", "usr32(dos)"): asked of every window's words.
    if (!word.empty() && (mark(word.front()) || mark(word.back()))) return false;
    if (word.size() == 1) {
        // A lone digit is dropped.
        if ((word[0] >= 'a' && word[0] <= 'z') || (word[0] >= 'A' && word[0] <= 'Z')) out += word;
        return true;
    }
    if (const std::optional<std::int64_t> digit = cardinal::word_to_digit(word)) {
        out += static_cast<char>('0' + *digit);
        return true;
    }
    out += word;
    return true;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string text = lowercase(trim(span));
    const bool arroba = text.find("arroba") != std::string::npos;
    if (!arroba && text.find("punto") == std::string::npos && text.find("barra") == std::string::npos) return std::nullopt;
    if (!arroba && countOf(text, "punto") + countOf(text, "barra") + countOf(text, "dos puntos") < 2) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(text);
    if (words.size() < 3) return std::nullopt;
    std::string out;
    for (std::size_t i = 0; i < words.size();) {
        std::size_t taken = 0;
        for (const SpelledGroup& group : groups) {
            if ((taken = spelled_group_length(group, words, i))) {
                out += group.written;
                break;
            }
        }
        if (taken == 0) {
            if (!appendWord(out, words[i])) return std::nullopt;
            taken = 1;
        }
        i += taken;
    }
    if (out.empty() || out == text) return std::nullopt;
    // "punto o r g dos mil doce": the number is the sentence's ("gnome.org 2012").
    if (digits_after_host_ending(out) != std::string::npos) return std::nullopt;
    return out;
}


const AddressWords& address_words() {
    static constexpr std::string_view symbols[] = {"arroba", "punto", "puntos", "barra", "guion", "gui\xC3\xB3n",
                                                   "signo", "igual", "tilde"};
    static constexpr std::string_view ats[] = {"arroba"};
    static constexpr std::string_view slashes[] = {"barra"};
    // "a", "y", "de" spell letters, but in front of an address they are the sentence's.
    static constexpr std::string_view sentenceWords[] = {"a", "e", "o", "u", "y", "de", "te"};
    static constexpr std::string_view endings[] = {"es", "mx", "ar", "cl", "co", "pe", "ve", "uy", "py", "bo", "ec",
                                                   "cr", "gt", "hn", "ni", "pa", "sv", "do", "cu", "pr", "us", "uk",
                                                   "fr", "de", "it", "pt", "br"};
    static const AddressWords words{.symbols = symbols,
                             .ats = ats,
                             .isLetter =
                                 [](std::string_view w) {
                                     if (is_lone_letter(w)) return true;
                                     for (const auto& [spoken, written] : spokenCharacters) {
                                         if (w == spoken && written.size() == 1 && written[0] >= 'a' && written[0] <= 'z') return true;
                                     }
                                     return false;
                                 },
                             .isDigit = [](std::string_view w) { return cardinal::word_to_digit(w).has_value(); },
                             .groups = groups,
                             .neverOpening = sentenceWords,
                             .countryEndings = endings,
                             .slashes = slashes};
    return words;
}

void keep_addressee_preposition(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    static constexpr std::string_view governing[] = {
        "escriba", "escribe", "escriban", "escribir", "escr\xC3\xAD" "banos", "escr\xC3\xAD" "benos", "env\xC3\xAD" "e",
        "env\xC3\xAD" "a", "env\xC3\xAD" "en", "enviar", "env\xC3\xAD" "enos", "env\xC3\xAD" "anos", "reenv\xC3\xAD" "e",
        "mande", "manda", "mandar", "remita", "dirija", "responda", "informe", "informes", "email", "e-mail", "correo",
        "electr\xC3\xB3nico", "mensaje", "mensajes", "carta", "nota", "parches", "comentarios", "sugerencias", "preguntas",
        // Going to a site: "vaya a w w w punto …".
        "vaya", "ve", "vayan", "ir", "acceda", "acceder", "entre", "dir\xC3\xAD" "jase", "vuelva", "regrese"};
    for (std::size_t k = 1; k + 1 < pretokens.size(); ++k) {
        if (pretokens[k].text != "a" || pretokens[k].prefix.empty() || pretokens[k + 1].prefix.empty()) continue;
        if (!is_lone_letter(pretokens[k + 1].text) || in_any_run(runs, k - 1)) continue;
        const std::string previous = lowercase(pretokens[k - 1].text);
        if (std::find(std::begin(governing), std::end(governing), previous) == std::end(governing)) continue;
        claim_run(runs, k - 1, k + 1);
    }
}

void keep_conjunction_after_address(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    const AddressWords& words = address_words();
    const auto listed = [](std::span<const std::string_view> list, std::string_view w) {
        return std::find(list.begin(), list.end(), w) != list.end();
    };
    for (std::size_t k = 2; k + 1 < pretokens.size(); ++k) {
        const std::string_view w = pretokens[k].text;
        if ((w != "y" && w != "e" && w != "o" && w != "u") || !is_lone_letter(pretokens[k - 1].text) || pretokens[k].prefix.empty() ||
            pretokens[k + 1].prefix.empty())
            continue;
        // A clause of the sentence after it ("y únase a la lista", "o use otro"): a word that
        // is no letter, symbol or digit of an address, and more words after that. An adverb
        // alone after the letters ("… p o l i c y antes", "… t o y hoy") leaves the "y" the
        // address's.
        static constexpr std::string_view adverbs[] = {"hoy", "antes", "ahora", "ya", "luego", "despu\xC3\xA9s", "ma\xC3\xB1" "ana",
                                                       "tambi\xC3\xA9n", "aqu\xC3\xAD", "all\xC3\xAD", "mismo"};
        const std::string next = lowercase(pretokens[k + 1].text);
        const bool clause = k + 2 < pretokens.size() && !pretokens[k + 2].prefix.empty() && std::isalpha(static_cast<unsigned char>(pretokens[k + 2].text[0]));
        if (!clause || listed(adverbs, next) || next.size() < 2 || words.isLetter(next) || words.isDigit(next) || listed(words.symbols, next) ||
            !std::all_of(next.begin(), next.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c & 0x80) != 0; }))
            continue;
        // Spelled letters before it, after a mark of the address.
        std::size_t first = k;
        while (first > 0 && is_lone_letter(pretokens[first - 1].text)) --first;
        if (first == k || first == 0 || !listed(words.symbols, lowercase(pretokens[first - 1].text)) || in_any_run(runs, k + 1)) continue;
        claim_run(runs, k, k + 2);
    }
}

}  // namespace verbalith::itn::es::electronic
