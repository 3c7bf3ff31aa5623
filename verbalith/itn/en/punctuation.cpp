#include "verbalith/itn/en/punctuation.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"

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
    // "from pipe", "a new pipe", "increase in pipe capacity": after a word that governs
    // or qualifies a noun, "pipe" is the noun; the mark stands between two commands.
    static constexpr std::string_view beforePipe[] = {
        "from",  "in",    "into",  "to",     "of",      "for",       "with",       "as",        "new",
        "named", "unnamed", "anonymous", "empty", "full", "broken", "persistent", "increased", "duplicating"};
    if (word == "pipe" && std::find(std::begin(beforePipe), std::end(beforePipe), previous) != std::end(beforePipe)) return true;
    // "per period": a rate's noun, never the mark. ("in percent" stays the mark: a
    // placeholder follows it in "in %PRODUCTNAME".)
    if (word == "period" && previous == "per") return true;
    // "the payment period", "a ten year period": a span of time a noun before it names.
    static constexpr std::string_view beforePeriod[] = {
        "payment", "interest", "settlement", "grace", "time", "trial", "billing", "coupon", "sample",
        "year",    "month",    "week",       "day",   "reporting", "accounting", "holding", "waiting",
        "notice",  "transition", "retention", "return", "rental", "forecast", "cooling", "calculation"};
    if (word == "period" && std::find(std::begin(beforePeriod), std::end(beforePeriod), previous) != std::end(beforePeriod)) return true;
    // "the third comma", "the current period": an ordinal or a word that picks one out.
    static constexpr std::string_view picking[] = {"second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth",
                                                   "tenth", "current", "previous", "given", "specified", "final", "single"};
    if (std::find(std::begin(picking), std::end(picking), previous) != std::end(picking)) {
        return itn::is_noun_after(PUNCTUATION(), picking, previous, word);
    }
    return itn::is_noun_after(PUNCTUATION(), determiners, previous, word);
}

bool is_noun_before(std::string_view word, std::string_view next) {
    // "Period as Double", "comma separated values", "period length", "hyphen characters":
    // a name or a noun a word after it qualifies; a dictated mark ends a phrase.
    static constexpr std::string_view qualifying[] = {"as", "separated", "delimited", "length", "character", "characters"};
    if (std::find(std::begin(qualifying), std::end(qualifying), next) == std::end(qualifying)) return false;
    return std::any_of(PUNCTUATION().begin(), PUNCTUATION().end(), [word](const auto& entry) { return entry.first == word; });
}

void keep_pipe_words(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    // "pipe the output", "pipe it": the verb; "pipe buffer", "pipe capacity": a noun
    // naming another; "pipe(2)": the function or its manual page.
    static constexpr std::string_view afterPipe[] = {
        "the",    "a",      "an",       "it",      "its",   "them",        "this",        "that",   "these",
        "those",  "your",   "their",    "our",     "his",   "her",         "into",        "through", "buffer",
        "buffers", "capacity", "size",  "content", "contents", "end",      "ends",        "character", "symbol",
        "descriptor", "descriptors", "is", "was", "are", "has"};
    const std::size_t before = runs.size();
    auto inRun = [&](std::size_t k) {
        return std::any_of(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(before),
                           [k](const WholeRun& r) { return k >= r.begin && k < r.end; });
    };
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        if (pretokens[k].text.size() != 4 || asciiLowercase(pretokens[k].text) != "pipe") continue;
        const Pretoken& next = pretokens[k + 1];
        const bool bracket = next.text == "(" && next.prefix.empty();
        const bool word = !next.prefix.empty() &&
                          std::find(std::begin(afterPipe), std::end(afterPipe), asciiLowercase(next.text)) != std::end(afterPipe);
        if ((bracket || word) && !inRun(k) && !inRun(k + 1)) runs.push_back({k, k + 2});
    }
    if (runs.size() != before)
        std::sort(runs.begin(), runs.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
}

std::span<const std::string_view> everyday_words() {
    static constexpr std::string_view words[] = {"plus"};
    return words;
}

}  // namespace verbalith::itn::en::punctuation
