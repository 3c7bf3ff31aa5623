#include "verbalith/itn/en/set_phrases.hpp"

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn::en::set_phrases {

namespace {

struct SetPhrase {
    std::string_view words;     // lower-case, one space between words
    std::size_t numeral;        // the index of the word a sentence is searched for
    bool opensClause = false;   // only at the text's start or after a mark, before more words ("One day, ...")
};

// Each phrase holds one of a few numerals; a sentence's words are looked up by it.
constexpr SetPhrase phrases[] = {
    {"two birds with one stone", 0},
    {"cloud nine", 1},
    {"second to none", 0},
    {"in two minds", 1},
    {"one after another", 0},
    {"one after the other", 0},
    {"two and two together", 0},
    {"back to square one", 3},
    {"a one off", 1},
    {"a one way", 1},
    {"first of all", 0},
    {"at first sight", 1},
    {"first and foremost", 0},
    {"the lesser of two evils", 3},
    {"in time saves nine", 3},
    {"worth a thousand words", 2},
    {"nine times out of ten", 0},
    {"one day", 0, true},
};

// Most words are none of the numerals: tested by their length and first letter first.
bool mayBeNumeral(std::string_view word) {
    if (word.size() < 3 || word.size() > 8) return false;
    const char first = static_cast<char>(word[0] | 0x20);
    return first == 'o' || first == 't' || first == 'n' || first == 'f' || first == 's';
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

}  // namespace

void keep_set_phrases(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        if (!mayBeNumeral(pretokens[k].text)) continue;
        for (const SetPhrase& phrase : phrases) {
            std::string_view numeral = phrase.words;
            for (std::size_t skip = 0; skip < phrase.numeral; ++skip) numeral.remove_prefix(numeral.find(' ') + 1);
            numeral = numeral.substr(0, numeral.find(' '));
            if (k < phrase.numeral || !equalsIgnoringAsciiCase(pretokens[k].text, numeral)) continue;
            const std::size_t begin = k - phrase.numeral;
            if (phrase.opensClause && !opensClauseAt(pretokens, begin)) continue;
            const std::size_t length = matchAt(pretokens, begin, phrase.words);
            // "cloud nine hundred": a number goes on beside the phrase, which holds none.
            const auto number = [&](std::size_t j) { return spoken_numbers::number_rules().isNumberWord(asciiLowercase(pretokens[j].text)); };
            const std::size_t end = begin + length;
            const bool numberAfter = end < pretokens.size() && !pretokens[end].prefix.empty() && number(end);
            const bool numberBefore = begin > 0 && !pretokens[begin].prefix.empty() && number(begin - 1);
            // "One day, he left" tells a story; "1 day" alone is a count.
            const bool alone = phrase.opensClause && end == pretokens.size();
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
