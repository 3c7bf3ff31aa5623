#include "verbalith/itn/fr/electronic.hpp"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/shared/address_window.hpp"

namespace verbalith::itn::fr::electronic {

namespace {

constexpr std::string_view countryEndings[] = {"fr", "be", "ch", "ca", "lu", "mc", "ma", "sn", "ci",
                                               "tn", "dz", "re", "de", "es", "it", "uk", "us"};

constexpr std::pair<std::string_view, std::string_view> spokenCharacters[] = {
    {"zero", "0"},       {"z\xC3\xA9ro", "0"}, {"un", "1"},     {"une", "1"},   {"deux", "2"},
    {"trois", "3"},      {"quatre", "4"},      {"cinq", "5"},   {"six", "6"},   {"sept", "7"},
    {"huit", "8"},       {"neuf", "9"},        {"point", "."},  {"tiret", "-"}, {"sous-tiret", "_"},
    {"underscore", "_"},
};

// The marks of a web address's scheme and path, as the written-to-spoken side says them
// ("h t t p s deux-points barre oblique barre oblique ..."); an e-mail address keeps
// its own words.
constexpr SpelledGroup webGroups[] = {
    {"barre oblique", "/"},
    {"deux-points", ":"},
};

// A web address's words with its scheme and path marks written: the marks stand alone
// for `convert_email_part`, which joins every word.
std::string withWebMarks(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    std::string out;
    for (std::size_t i = 0; i < words.size();) {
        if (!out.empty()) out += ' ';
        std::size_t taken = 0;
        for (const SpelledGroup& group : webGroups) {
            if ((taken = spelled_group_length(group, words, i))) {
                out += group.written;
                break;
            }
        }
        if (taken == 0) out += words[i++];
        i += taken;
    }
    return out;
}

}  // namespace

std::string convert_email_part(std::string_view part) {
    const std::vector<std::string_view> words = splitWords(part);
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // "tiret du bas", and "tiret bas" as the written-to-spoken side says it.
        if (i + 2 < words.size() && words[i] == "tiret" && words[i + 1] == "du" && words[i + 2] == "bas") {
            out += '_';
            i += 2;
            continue;
        }
        if (i + 1 < words.size() && words[i] == "tiret" && words[i + 1] == "bas") {
            out += '_';
            ++i;
            continue;
        }
        std::string_view written = words[i];
        for (const auto& [spoken, character] : spokenCharacters) {
            if (words[i] == spoken) written = character;
        }
        out += written;
    }
    return out;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string text = lowercase(trim(span));
    std::size_t at = std::string::npos;
    std::size_t separator = 0;
    for (const std::string_view candidate : {std::string_view(" arobase "), std::string_view(" at ")}) {
        if ((at = text.find(candidate)) != std::string::npos) {
            separator = candidate.size();
            break;
        }
    }
    if (at == std::string::npos) {
        // A web address: "w w w point lemonde point fr" is "www.lemonde.fr".
        if (text.find(" point ") == std::string::npos) return std::nullopt;
        std::string address = convert_email_part(withWebMarks(text));
        const bool letters = std::any_of(address.begin(), address.end(), [](char c) { return c >= 'a' && c <= 'z'; });
        // Without "@", "de" is the preposition ("mon point de vue"), not Germany's ending.
        static constexpr std::string_view webEndings[] = {"fr", "be", "ch", "ca", "lu", "mc", "ma", "sn", "ci",
                                                          "tn", "dz", "re", "it", "uk", "us"};
        if (!letters || address.find(' ') != std::string::npos || !has_address_parts(address, webEndings)) {
            return std::nullopt;
        }
        return address;
    }
    const std::string local = convert_email_part(trim(std::string_view(text).substr(0, at)));
    const std::string domain = convert_email_part(trim(std::string_view(text).substr(at + separator)));
    if (local.empty() || domain.empty()) return std::nullopt;
    return local + "@" + domain;
}


const AddressWords& address_words() {
    static constexpr std::string_view symbols[] = {"arobase", "at", "point", "tiret", "sous-tiret", "underscore", "du", "bas", "deux-points"};
    static constexpr std::string_view slashes[] = {"barre"};
    static constexpr std::string_view ats[] = {"arobase", "at"};
    static constexpr std::string_view letterWords[] = {"a", "y"};
    static constexpr std::string_view englishAt[] = {"at"};
    // Articles open no address: "le point fr" is the sentence's.
    static constexpr std::string_view sentenceWords[] = {"le", "la", "les", "l",  "du", "de",    "des",   "un",
                                                         "une", "ce", "mon", "ton", "son", "notre", "votre", "leur"};
    static const AddressWords words{.symbols = symbols,
                             .ats = ats,
                             .isLetter = &is_lone_letter,
                             .isDigit =
                                 [](std::string_view w) {
                                     for (const auto& [spoken, character] : spokenCharacters) {
                                         if (w == spoken) return character[0] >= '0' && character[0] <= '9';
                                     }
                                     return false;
                                 },
                             .letterWords = letterWords,
                             .groups = webGroups,
                             .neverOpening = sentenceWords,
                             .countryEndings = countryEndings,
                             .atsAlsoWords = englishAt,
                             .slashes = slashes};
    return words;
}

}  // namespace verbalith::itn::fr::electronic
