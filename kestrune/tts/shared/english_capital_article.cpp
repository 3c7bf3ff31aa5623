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

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Where a sentence's mark, the quotes and brackets that close it and the spaces after it end:
// no match of the patterns spans such a place, and the next sentence starts there as the text
// does. None where a space other than ASCII follows, which the patterns count as a space too.
std::size_t sentenceStartAfter(std::string_view text, std::size_t mark) {
    std::size_t at = mark + 1;
    for (;;) {
        if (at < text.size() && std::string_view("\"')]").find(text[at]) != std::string_view::npos) ++at;
        else if (text.substr(at).starts_with("”") || text.substr(at).starts_with("’")) at += 3;
        else break;
    }
    const std::size_t spaces = at;
    while (at < text.size() && isAsciiSpace(text[at])) ++at;
    if (at == spaces || at == text.size()) return std::string_view::npos;
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\xC2\xA0") || rest.starts_with("\xE2\x80") || rest.starts_with("\xE2\x81") ||
        rest.starts_with("\xE3\x80\x80"))
        return std::string_view::npos;
    return at;
}

// Whether a sentence holds a capital A standing alone before a space, the only place either
// pattern rewrites.
bool holdsLoneA(std::string_view sentence) {
    for (std::size_t at = sentence.find('A'); at != std::string_view::npos; at = sentence.find('A', at + 1)) {
        const bool after = at + 1 < sentence.size() && isAsciiSpace(sentence[at + 1]);
        const unsigned char previous = at > 0 ? static_cast<unsigned char>(sentence[at - 1]) : ' ';
        const bool before = !((previous >= 'A' && previous <= 'Z') || (previous >= 'a' && previous <= 'z') ||
                              (previous >= '0' && previous <= '9'));
        if (after && before) return true;
    }
    return false;
}

std::string readSentence(std::string_view sentence) {
    const std::string opened = rewritingMatches(patterns().sentenceArticle, sentence, [](const MatchGroups& groups) {
        return std::optional<std::string>(articleOf(groups[0]));
    });
    return rewritingMatches(patterns().titleArticle, opened, [](const MatchGroups& groups) -> std::optional<std::string> {
        if (!isTitleArticle(groups[1], groups[3])) return std::nullopt;
        return articleOf(groups[0]);
    });
}

}  // namespace

std::string EnglishCapitalArticle::read(std::string_view text) {
    // The patterns look at every word; only the sentences with a lone A are given to them.
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    const auto take = [&](std::size_t end) {
        const std::string_view sentence = text.substr(start, end - start);
        if (holdsLoneA(sentence)) out += readSentence(sentence);
        else out.append(sentence);
        start = end;
    };
    for (std::size_t at = text.find_first_of(".!?:"); at != std::string_view::npos; at = text.find_first_of(".!?:", at + 1))
        if (const std::size_t next = sentenceStartAfter(text, at); next != std::string_view::npos) take(next);
    take(text.size());
    return out;
}

}  // namespace kestrune::tts
