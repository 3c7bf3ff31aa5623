#include "verbalith/itn/en/set_phrases.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::set_phrases {

namespace {

struct SetPhrase {
    std::string_view words;     // lower-case, one space between words
    std::string_view numeral;   // the word a sentence is searched for
    std::size_t at;             // its index in the phrase
    bool opensClause = false;   // only at the text's start or after a mark, before more words ("One day, ...")
};

// Each phrase holds one of a few numerals; a sentence's words are looked up by it.
constexpr SetPhrase phrases[] = {
    {"two birds with one stone", "two", 0},
    {"cloud nine", "nine", 1},
    {"second to none", "second", 0},
    {"in two minds", "two", 1},
    {"one after another", "one", 0},
    {"one after the other", "one", 0},
    {"two and two together", "two", 0},
    {"back to square one", "one", 3},
    {"a one off", "one", 1},
    {"a one way", "one", 1},
    {"first of all", "first", 0},
    {"at first sight", "first", 1},
    {"first and foremost", "first", 0},
    {"the lesser of two evils", "two", 3},
    {"in time saves nine", "nine", 3},
    {"worth a thousand words", "thousand", 2},
    {"nine times out of ten", "nine", 0},
    {"one day", "one", 0, true},
    {"it is one thing to", "one", 2},
    {"it was one thing to", "one", 2},
    {"one thing at a time", "one", 0},
};

// The numeral a word is, or nothing: most words are none, and are told by their length
// and first letter.
std::string_view numeralOf(std::string_view word) {
    const auto is = [word](std::string_view numeral) { return equalsIgnoringAsciiCase(word, numeral); };
    switch (word.size()) {
    case 3: return is("one") ? "one" : is("two") ? "two" : "";
    case 4: return is("nine") ? "nine" : "";
    case 5: return is("first") ? "first" : "";
    case 6: return is("second") ? "second" : "";
    case 8: return is("thousand") ? "thousand" : "";
    default: return "";
    }
}

bool opensClauseAt(const std::vector<Pretoken>& pretokens, std::size_t k) {
    if (k == 0) return true;
    const std::string_view previous = pretokens[k - 1].text;
    return previous == "." || previous == "," || previous == ";" || previous == ":" || previous == "!" || previous == "?";
}

// The number of pretokens from `begin` that say `phrase`, or 0.
std::size_t matchAt(const std::vector<Pretoken>& pretokens, std::size_t begin, std::string_view phrase) {
    std::size_t k = begin;
    bool matched = true;
    forEachWord(phrase, [&](std::string_view word) {
        matched = matched && k < pretokens.size() && (k == begin || !pretokens[k].prefix.empty()) &&
                  equalsIgnoringAsciiCase(pretokens[k].text, word);
        ++k;
    });
    return matched ? k - begin : 0;
}

// A word after "one day" that makes it a length of time, not a story's opening.
bool countsAfter(std::string_view word) {
    static constexpr std::string_view words[] = {"ago", "later", "earlier", "before", "after", "left", "remaining",
                                                 "per", "each", "of", "or", "to", "old", "long", "late", "early",
                                                 "ahead", "away", "from", "only", "more", "less", "and", "delay"};
    for (const std::string_view w : words)
        if (equalsIgnoringAsciiCase(word, w)) return true;
    return false;
}

}  // namespace

void keep_set_phrases(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        const std::string_view numeral = numeralOf(pretokens[k].text);
        if (numeral.empty()) continue;
        for (const SetPhrase& phrase : phrases) {
            if (k < phrase.at || phrase.numeral != numeral) continue;
            const std::size_t begin = k - phrase.at;
            if (phrase.opensClause && !opensClauseAt(pretokens, begin)) continue;
            const std::size_t length = matchAt(pretokens, begin, phrase.words);
            // "cloud nine hundred": a number goes on beside the phrase, which holds none.
            const auto number = [&](std::size_t j) { return spoken_numbers::number_rules().isNumberWord(asciiLowercase(pretokens[j].text)); };
            const std::size_t end = begin + length;
            const bool numberAfter = end < pretokens.size() && !pretokens[end].prefix.empty() && number(end);
            const bool numberBefore = begin > 0 && !pretokens[begin].prefix.empty() && number(begin - 1);
            // "One day, he left" tells a story; "1 day" alone, "1 day ago" and "1 day of rest" are counts.
            const bool alone = phrase.opensClause && (end == pretokens.size() || countsAfter(pretokens[end].text));
            if (length > 0 && !numberAfter && !numberBefore && !alone) {
                claim_run(runs, begin, end);
                k = end - 1;
                break;
            }
        }
    }
}

bool is_set_phrase(std::string_view run) {
    for (const SetPhrase& phrase : phrases) {
        if (equalsIgnoringAsciiCase(run, phrase.words)) return true;
    }
    return false;
}

}  // namespace verbalith::itn::en::set_phrases
