#include "verbalith/itn/en/electronic.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/spoken_text.hpp"
#include "verbalith/itn/shared/address_window.hpp"

namespace verbalith::itn::en::electronic {

namespace {

constexpr std::string_view stopWords[] = {
    "or",  "an",  "is",  "in",  "on",   "at",   "to",   "of",   "by",    "as",    "it",    "be",    "do",
    "and", "the", "for", "but", "not",  "are",  "was",  "has",  "had",   "did",   "may",   "can",   "with",
    "from", "this", "that", "were", "been", "have", "does", "will", "would", "could", "might", "shall", "should"};

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool lettersOnly(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), isAsciiLetter);
}

// A digit word; "o" is the letter in an address.
std::optional<char> digitOf(std::string_view lower) {
    if (lower == "o") return std::nullopt;
    return cardinal::single_digit_char(lower);
}

const char* hostSymbol(std::string_view lower) {
    if (lower == "dot") return ".";
    if (lower == "dash" || lower == "hyphen") return "-";
    if (lower == "slash") return "/";
    if (lower == "colon") return ":";
    return nullptr;
}

std::string userPart(std::string_view text) {
    std::string out;
    bool afterDottedWord = false;
    const std::vector<std::string_view> words = splitWords(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string lower = asciiLowercase(words[i]);
        std::optional<char> digit = digitOf(lower);
        if (lower == "o") digit = '0';
        const char* symbol = lower == "dot" && i > 0 ? "." : (lower == "dash" || lower == "hyphen") ? "-"
                             : lower == "underscore" ? "_" : nullptr;
        if (symbol) {
            out += symbol;
            afterDottedWord = false;
        } else if (digit) {
            if (afterDottedWord) out += ' ';
            out += *digit;
            afterDottedWord = false;
        } else if (lower == "dot") {
            out += std::string(words[i]) + " ";
            afterDottedWord = false;
        } else {
            if (afterDottedWord) out += ' ';
            out += words[i];
            afterDottedWord = words[i].size() >= 2 && words[i].find('.') != std::string_view::npos;
        }
    }
    return out;
}

}  // namespace

std::string parse_domain_part_with_case(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    std::string out;
    const auto rest = [&](std::size_t from) {
        if (!out.empty()) out += ' ';
        for (std::size_t i = from; i < words.size(); ++i) {
            if (i > from) out += ' ';
            out += words[i];
        }
        return out;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const std::string lower = asciiLowercase(word);
        if (word.size() >= 2 && std::find(std::begin(stopWords), std::end(stopWords), lower) != std::end(stopWords)) {
            return rest(i);
        }
        if (const char* symbol = hostSymbol(lower)) {
            out += symbol;
            continue;
        }
        std::optional<char> character = digitOf(lower);
        if (!character && word.size() == 1 && (isAsciiLetter(word[0]) || (word[0] >= '0' && word[0] <= '9'))) {
            character = word[0];
        }
        if (character) {
            // "q mail" is "qmail": a letter joins the next all-letter word.
            if (isAsciiLetter(*character) && i + 1 < words.size() && words[i + 1].size() >= 2 && lettersOnly(words[i + 1]) &&
                !hostSymbol(asciiLowercase(words[i + 1]))) {
                out += asciiLowercase(std::string(1, *character));
                out += words[i + 1];
                ++i;
            } else {
                out += *character;
            }
            continue;
        }
        if (word.size() >= 2 && lettersOnly(word)) {
            out += word;
            continue;
        }
        return rest(i);
    }
    return out;
}

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    const std::string lower = lowercase(trimmed);
    // Positions found in the lower-cased copy must hold in the span as written.
    if (lower.size() != trimmed.size()) return std::nullopt;
    if (const std::size_t at = lower.find(" at "); at != std::string::npos &&
                                                  lower.find(" dot ", at + 4) != std::string::npos) {
        return userPart(trimmed.substr(0, at)) + "@" + parse_domain_part_with_case(trimmed.substr(at + 4));
    }
    for (const auto& [spoken, written] : {std::pair<std::string_view, std::string_view>{"h t t p s colon slash slash ", "https://"},
                                          {"h t t p colon slash slash ", "http://"},
                                          {"https colon slash slash ", "https://"},
                                          {"http colon slash slash ", "http://"},
                                          {"w w w dot ", "www."},
                                          {"w w w. ", "www."},
                                          {"w w w . ", "www."},
                                          {"www dot ", "www."}}) {
        if (!startsWith(lower, spoken)) continue;
        std::string out(written);
        std::size_t from = spoken.size();
        // The written-to-spoken side says "www" after a scheme as one word ("WWW dot").
        constexpr std::string_view www = "www dot ";
        if (out.ends_with("//") && lower.compare(from, www.size(), www) == 0) {
            out += "www.";
            from += www.size();
        }
        return out + parse_domain_part_with_case(trimmed.substr(from));
    }
    if (lower.find(" dot ") != std::string::npos) {
        std::string domain = parse_domain_part_with_case(trimmed);
        if (domain.find('.') != std::string::npos) return domain;
    }
    return std::nullopt;
}

std::optional<std::string> parse_whole_address(std::string_view span) {
    static constexpr std::string_view symbols[] = {"dot", "dash", "hyphen", "slash", "colon", "underscore", "at"};
    static constexpr std::string_view ats[] = {"at"};
    static constexpr std::string_view letterWords[] = {"a", "i"};
    static constexpr std::string_view companyWords[] = {"corp", "corporation", "inc", "co", "company", "group", "labs",
                                                        "tech", "soft", "systems", "media", "studios", "games"};
    AddressWords words{symbols, ats, &is_lone_letter,
                       [](std::string_view w) {
                           return digitOf(w).has_value() || (w.size() == 1 && w[0] >= '0' && w[0] <= '9');
                       },
                       letterWords};
    words.companyWords = companyWords;
    return lone_address(span, words, &parse);
}

}  // namespace verbalith::itn::en::electronic
