#include "verbalith/itn/en/punctuation.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"

namespace verbalith::itn::en::punctuation {

namespace {

struct Mark {
    std::string_view spoken;
    std::string_view symbol;
};

constexpr Mark marks[] = {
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

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string lowered = lowercase(span);
    const std::string_view name = trim(lowered);
    for (const Mark& mark : marks) {
        if (name == mark.spoken) return std::string(mark.symbol);
    }
    return std::nullopt;
}

bool is_noun_after(std::string_view previous, std::string_view word) {
    static constexpr std::string_view determiners[] = {
        "a",     "an",    "the",   "this",  "that",    "these", "those", "my",    "your", "his",  "her",
        "its",   "our",   "their", "each",  "every",   "no",    "any",   "some",  "one",  "another",
        "long",  "short", "whole", "same",  "first",   "last",  "next",  "little", "big", "small"};
    if (std::find(std::begin(determiners), std::end(determiners), previous) == std::end(determiners)) return false;
    return std::any_of(std::begin(marks), std::end(marks), [&](const Mark& mark) { return mark.spoken == word; });
}

}  // namespace verbalith::itn::en::punctuation
