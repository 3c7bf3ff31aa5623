#include "verbalith/itn/shared/number_runs.hpp"

#include <algorithm>
#include <string>

#include "verbalith/core/text.hpp"

namespace verbalith {

namespace {

// "one's", "o'clock", "l'un": an apostrophe between two glued words joins them. One
// with a space on its other side quotes the word ("'exit one'") and glues nothing.
bool gluedByApostrophe(const std::vector<Pretoken>& pretokens, std::size_t k) {
    const auto gluedAt = [&](std::size_t j) { return j < pretokens.size() && pretokens[j].prefix.empty(); };
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c & 0x80) != 0; };
    const bool before = k > 1 && gluedAt(k) && pretokens[k - 1].text == "'" && gluedAt(k - 1) && !pretokens[k - 2].text.empty() &&
                        isLetter(pretokens[k - 2].text.back());
    const bool after = gluedAt(k + 1) && pretokens[k + 1].text == "'" && gluedAt(k + 2) && !pretokens[k + 2].text.empty() &&
                       isLetter(pretokens[k + 2].text.front());
    return before || after;
}

std::string joined(const std::vector<std::string>& words, std::size_t begin, std::size_t end) {
    std::string out;
    for (std::size_t k = begin; k < end; ++k) {
        if (k > begin) out += ' ';
        out += words[k];
    }
    return out;
}

// The run [begin, end) cut into the numbers it says, each after an optional sign word:
// the fewest numbers, then the fewest that open with a multiplying word, then the
// longest first number; a word that reads in no number stands alone.
void pushNumbers(const std::vector<std::string>& words, std::size_t begin, std::size_t end,
                 const itn::SpokenNumberRules& rules, std::vector<WholeRun>& runs) {
    if (!rules.read || rules.read(joined(words, begin, end))) {
        runs.push_back({begin, end});
        return;
    }
    struct Cut {
        std::size_t numbers = SIZE_MAX;
        std::size_t multiplied = 0;
        std::size_t next = 0;
        bool operator<(const Cut& other) const {
            return numbers != other.numbers ? numbers < other.numbers : multiplied < other.multiplied;
        }
    };
    constexpr std::size_t unread = 1000;  // a word that reads in no number costs more than any cut
    // No number is said in more words: 128 bits are spent by thirteen groups of
    // "nine hundred and ninety nine" and a scale word. The bound keeps a long run of
    // number words ("vier vier vier ...") from being read at every length from every word.
    constexpr std::size_t longestNumber = 96;
    std::vector<Cut> best(end - begin + 1);
    best[end - begin] = {0, 0, end};
    for (std::size_t start = end; start-- > begin;) {
        const bool signed_ = std::find(rules.signs.begin(), rules.signs.end(), words[start]) != rules.signs.end();
        const std::size_t from = signed_ && start + 1 < end ? start + 1 : start;
        const std::size_t opens = start > begin && rules.multiplies(words[from]) ? 1 : 0;
        Cut& cut = best[start - begin];
        // Each shorter number is a prefix of the longest: its words are joined once.
        const std::size_t last = std::min(end, from + longestNumber);
        std::string longest;
        std::vector<std::size_t> endsAt;  // length of the prefix that ends at each word
        for (std::size_t k = from; k < last; ++k) {
            if (k > from) longest += ' ';
            longest += words[k];
            endsAt.push_back(longest.size());
        }
        // From the longest number down: of equal cuts, the one with the longest first number.
        for (std::size_t stop = last; stop > from; --stop) {
            if (!rules.read(std::string_view(longest).substr(0, endsAt[stop - from - 1]))) continue;
            const Cut& rest = best[stop - begin];
            const Cut candidate{rest.numbers + 1, rest.multiplied + opens, stop};
            if (candidate < cut) cut = candidate;
        }
        if (cut.numbers == SIZE_MAX) {
            const Cut& rest = best[from + 1 - begin];
            cut = {rest.numbers + unread, rest.multiplied, from + 1};
        }
    }
    for (std::size_t start = begin; start < end; start = best[start - begin].next) runs.push_back({start, best[start - begin].next});
}

}  // namespace

std::vector<WholeRun> find_number_runs(const std::vector<Pretoken>& pretokens, const itn::SpokenNumberRules& rules) {
    const std::size_t n = pretokens.size();
    std::vector<std::string> words(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (!gluedByApostrophe(pretokens, k)) words[k] = lowercase(pretokens[k].text);
    }
    std::vector<WholeRun> runs;
    const auto isIn = [](std::span<const std::string_view> list, std::string_view word) {
        return std::find(list.begin(), list.end(), word) != list.end();
    };
    // Before a sign word, a word glued to an elided one is read too: "d'au moins" is "au moins".
    std::string glued;
    const auto wordBefore = [&](std::size_t k) -> std::string_view {
        if (!words[k - 1].empty() || !isIn(rules.signs, words[k])) return words[k - 1];
        glued = lowercase(pretokens[k - 1].text);
        return glued;
    };
    std::size_t begin = 0;
    bool open = false;
    for (std::size_t k = 0; k <= n; ++k) {
        bool member = false;
        if (k < n && !words[k].empty()) {
            const std::string_view previous = k > 0 ? wordBefore(k) : std::string_view();
            const std::string_view next = k + 1 < n ? std::string_view(words[k + 1]) : std::string_view();
            member = itn::belongs_to_number(rules, previous, words[k], next);
        }
        if (member && !open) {
            begin = k;
            open = true;
        } else if (!member && open) {
            pushNumbers(words, begin, k, rules, runs);
            open = false;
        }
    }
    // "au moins", "al menos" are kept whole: no window reads the adverb's sign word into a number.
    const std::size_t numberRuns = runs.size();
    for (std::size_t k = 1; k < n; ++k) {
        if (isIn(rules.signs, words[k]) && isIn(rules.signIsAdverbAfter, wordBefore(k))) runs.push_back({k - 1, k + 1});
    }
    if (runs.size() != numberRuns) {
        std::sort(runs.begin(), runs.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
    }
    return runs;
}

void claim_run(std::vector<WholeRun>& runs, std::size_t begin, std::size_t end) {
    std::vector<WholeRun> kept;
    kept.reserve(runs.size() + 1);
    for (const WholeRun& run : runs) {
        if (run.end <= begin || run.begin >= end) {
            kept.push_back(run);
            continue;
        }
        if (run.begin < begin) kept.push_back({run.begin, begin});
        if (run.end > end) kept.push_back({end, run.end});
    }
    kept.push_back({begin, end});
    std::sort(kept.begin(), kept.end(), [](const WholeRun& a, const WholeRun& b) { return a.begin < b.begin; });
    runs = std::move(kept);
}

}  // namespace verbalith
