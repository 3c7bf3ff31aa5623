#include "kestrune/tts/shared/english_capital_article.hpp"

#include <optional>
#include <set>

#include "kestrune/tts/shared/match_rewrite.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/regex.hpp"

namespace kestrune::tts {
namespace {

using platform::unicode::Regex;

struct Patterns {
    // "A" opening a sentence before a word in lower case, a capitalised one or one in capitals,
    // quoted or bracketed too, is the article; before "and", "or" or "to" it is the letter (A and B).
    Regex sentenceArticle{R"((?:^|[.!?:]["'”’)\]]*\s+)["'“‘(\[]*(A)(?=\s+["'“‘(\[]*(?:\p{Ll}|\p{Lu}\p{Ll}|\p{Lu}{2}))(?!\s+(?:and|or|to|AND|OR|TO)(?![\p{L}-])))"};
    // "A" inside a sentence before a capitalised word, after a word in lower case or an opening
    // quote (the film A Bridge Too Far), or between words in capitals (HAD A KRYPTONITE CROSS):
    // the article of a title or a shouted run. The word before it tells a letter (grade A, Plan
    // A, George A Romero), as does a key (A Major) or a pair (A And B).
    Regex titleArticle{R"((?:(?<![\p{L}'’-])(\p{L}[\p{L}'’]*)[-,;]?\s+|["'“‘`(\[])(A)(?=\s+["'“‘`(\[]*(\p{Lu}\p{Ll}|\p{Lu}{2}))(?!\s+(?:And|Or|To|Major|Minor|Flat|Sharp|AND|OR|TO|MAJOR|MINOR|FLAT|SHARP)(?![\p{L}-])))"};
};

const Patterns& patterns() {
    static const Patterns compiled;
    return compiled;
}

// Whether "A" between the word before it (none after an opening quote) and the start of the
// word after it is a title's or a shouted run's article rather than a letter named.
bool isTitleArticle(std::string_view before, std::string_view after) {
    static const std::set<std::string, std::less<>> namingLetters = {
        "a", "an", "the", "grade", "vitamin", "hepatitis", "plan", "type", "letter", "capital", "class",
        "group", "section", "part", "side", "point", "option", "exhibit", "category", "appendix", "gate",
        "terminal", "platform", "block", "building", "team", "level", "schedule", "form", "room", "row",
        "seat", "figure", "table", "model", "version", "player", "person", "company", "series", "serie",
        "size", "note", "key", "blood", "triple", "double", "straight", "wing", "zone", "unit", "phase",
        "stage", "track", "line", "box", "list", "item", "column", "tier", "division", "league",
        // A model's number read before its letter (8220A, 20A).
        "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
        "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty", "thirty",
        "forty", "fifty", "sixty", "seventy", "eighty", "ninety", "hundred", "thousand"};
    if (before.empty()) return true;
    const bool shouted = platform::unicode::uppercased(before) == before && before.size() >= 2;
    const bool lowered = platform::unicode::lowercased(before) == before;
    if (!shouted && !lowered) return false;  // after a name or a capitalised word: a letter or an initial
    if (namingLetters.contains(platform::unicode::lowercased(before))) return false;
    // Beside a shouted word only a shouted word follows the article; after lower case a capitalised one.
    const bool afterShouted = platform::unicode::uppercased(after) == after;
    return shouted == afterShouted;
}

// The match with its last character, the "A", written in lower case.
std::string articleOf(std::string_view whole) {
    std::string out(whole);
    out.back() = 'a';
    return out;
}

}  // namespace

std::string EnglishCapitalArticle::read(std::string_view text) {
    if (text.find('A') == std::string_view::npos) return std::string(text);
    const std::string opened = rewritingMatches(patterns().sentenceArticle, text, [](const MatchGroups& groups) {
        return std::optional<std::string>(articleOf(groups[0]));
    });
    return rewritingMatches(patterns().titleArticle, opened, [](const MatchGroups& groups) -> std::optional<std::string> {
        if (!isTitleArticle(groups[1], groups[3])) return std::nullopt;
        return articleOf(groups[0]);
    });
}

}  // namespace kestrune::tts
