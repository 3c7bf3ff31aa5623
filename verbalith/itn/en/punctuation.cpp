#include "verbalith/itn/en/punctuation.hpp"

#include <algorithm>

namespace verbalith::itn::en::punctuation {

const SpokenTable& PUNCTUATION() {
    static const SpokenTable table = {
        {"exclamation point", "!"}, {"exclamation mark", "!"}, {"question mark", "?"},
        {"open parenthesis", "("},  {"close parenthesis", ")"}, {"left parenthesis", "("},
        {"right parenthesis", ")"}, {"open bracket", "["},      {"close bracket", "]"},
        {"left bracket", "["},      {"right bracket", "]"},     {"open brace", "{"},
        {"close brace", "}"},       {"left brace", "{"},        {"right brace", "}"},
        {"double quote", "\""},     {"single quote", "'"},      {"forward slash", "/"},
        {"back slash", "\\"},       {"period", "."},            {"dot", "."},
        {"comma", ","},             {"colon", ":"},             {"semicolon", ";"},
        {"hyphen", "-"},            {"dash", "-"},              {"ellipsis", "..."},
        {"ampersand", "&"},         {"asterisk", "*"},          {"at sign", "@"},
        {"hash", "#"},              {"percent", "%"},           {"plus", "+"},
        {"equals", "="},            {"tilde", "~"},             {"underscore", "_"},
        {"pipe", "|"},              {"slash", "/"},
    };
    return table;
}

std::optional<std::string> parse(std::string_view span) {
    return whole_span_lookup(span, PUNCTUATION());
}

bool is_noun_after(std::string_view previous, std::string_view word) {
    static constexpr std::string_view determiners[] = {
        "a",     "an",    "the",   "this",  "that",    "these", "those", "my",    "your", "his",  "her",
        "its",   "our",   "their", "each",  "every",   "no",    "any",   "some",  "one",  "another",
        "long",  "short", "whole", "same",  "first",   "last",  "next",  "little", "big", "small"};
    // "a second", "a third": a moment or a part, never the ordinal "a 2nd".
    static constexpr std::string_view partsAfterArticle[] = {"second", "third",  "fourth", "fifth",
                                                             "sixth",  "eighth", "ninth",  "tenth"};
    if ((previous == "a" || previous == "an") &&
        std::find(std::begin(partsAfterArticle), std::end(partsAfterArticle), word) != std::end(partsAfterArticle)) {
        return true;
    }
    return itn::is_noun_after(PUNCTUATION(), determiners, previous, word);
}

std::span<const std::string_view> everyday_words() {
    static constexpr std::string_view words[] = {"plus"};
    return words;
}

}  // namespace verbalith::itn::en::punctuation
