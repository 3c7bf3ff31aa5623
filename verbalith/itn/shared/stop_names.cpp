#include "verbalith/itn/shared/stop_names.hpp"

#include <algorithm>
#include <cctype>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn {

namespace {

// Latin capitals, with the accented ones of Latin-1 (U+00C0..U+00DE).
bool opensWithCapital(std::string_view word) {
    if (word.empty()) return false;
    const auto c = static_cast<unsigned char>(word[0]);
    if (c >= 'A' && c <= 'Z') return true;
    return c == 0xC3 && word.size() > 1 && static_cast<unsigned char>(word[1]) >= 0x80 && static_cast<unsigned char>(word[1]) <= 0x9E;
}

bool opensWithSmallLetter(std::string_view word) {
    if (word.empty()) return false;
    const auto c = static_cast<unsigned char>(word[0]);
    if (c >= 'a' && c <= 'z') return true;
    return c == 0xC3 && word.size() > 1 && static_cast<unsigned char>(word[1]) >= 0x9F && static_cast<unsigned char>(word[1]) <= 0xBF;
}

bool isWrittenMark(std::string_view text) {
    static constexpr std::string_view marks[] = {".", ",", ";", ":", "!", "?", ")"};
    return std::find(std::begin(marks), std::end(marks), text) != std::end(marks);
}

// The pretokens of the longest name of `names` that opens at `k` (0: none). An
// apostrophe glues the words on its sides ("point d'interrogation").
std::size_t nameAt(const std::vector<Pretoken>& pretokens, std::size_t k, const SpokenTable& names) {
    // The first word before any copy: most words open no name.
    const std::string_view first = pretokens[k].text;
    if (std::none_of(names.begin(), names.end(), [first](const auto& entry) {
            const std::string_view spoken = entry.first;
            return spoken.size() >= first.size() && (spoken.size() == first.size() || spoken[first.size()] == ' ') &&
                   equalsIgnoringAsciiCase(spoken.substr(0, first.size()), first);
        })) {
        return 0;
    }
    constexpr std::size_t longestName = 4;  // "point", "d", "'", "interrogation"
    std::string name;
    std::size_t longest = 0;
    for (std::size_t j = k; j < pretokens.size() && j < k + longestName; ++j) {
        const std::string& text = pretokens[j].text;
        if (j > k) {
            const bool glued = pretokens[j].prefix.empty();
            if (glued != (text == "'" || name.back() == '\'')) break;
            if (!glued) name += ' ';
        }
        name += lowercase(text);
        if (std::any_of(names.begin(), names.end(), [&name](const auto& entry) { return entry.first == name; })) longest = j + 1 - k;
    }
    return longest;
}

}  // namespace

void keep_names_after_conjunctions(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const SpokenTable& names,
                                   std::span<const std::string_view> conjunctions) {
    const auto runAt = [&runs](std::size_t k) {
        return std::find_if(runs.begin(), runs.end(), [k](const WholeRun& r) { return k >= r.begin && k < r.end; });
    };
    // The first letters of the conjunctions, in either case, and the comma, and their
    // longest length: most words are passed over on their first byte or their length.
    bool opens[256] = {};
    opens[static_cast<unsigned char>(',')] = true;
    std::size_t longest = 1;
    for (const std::string_view c : conjunctions) {
        longest = std::max(longest, c.size());
        const auto b = static_cast<unsigned char>(c.front());
        opens[b] = true;
        if (b >= 'a' && b <= 'z') opens[b - 'a' + 'A'] = true;
    }
    for (std::size_t k = 1; k < pretokens.size(); ++k) {
        const std::string& previous = pretokens[k - 1].text;
        if (previous.empty() || previous.size() > longest || !opens[static_cast<unsigned char>(previous.front())] ||
            pretokens[k].prefix.empty()) {
            continue;
        }
        const bool afterComma = previous == "," && k >= 2 && runAt(k - 2) != runs.end() && nameAt(pretokens, k - 2, names) == 1;
        if (!afterComma && std::none_of(conjunctions.begin(), conjunctions.end(), [&previous](std::string_view c) {
                return previous.size() == c.size() && equalsIgnoringAsciiCase(previous, c);
            })) {
            continue;
        }
        const std::size_t words = nameAt(pretokens, k, names);
        if (words == 0) continue;
        // A run inside the name ("point d", the noun of a compound) gives way to it.
        bool claimed = false;
        for (std::size_t j = k; j < k + words && !claimed; ++j) {
            const auto run = runAt(j);
            claimed = run != runs.end() && (run->begin < k || run->end > k + words);
        }
        if (claimed) continue;
        // The comma may close the run of the name before it ("Punkt, Komma"): the list
        // goes on in that run.
        if (const auto before = runAt(k - 1); before != runs.end()) {
            if (afterComma) before->end = k + words;
        } else {
            claim_run(runs, k - 1, k + words);
        }
    }
}

void keep_stop_name_as_word(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, std::string_view name,
                            bool nounsCapitalised, const SpokenNumberRules& numbers) {
    const auto inRun = [&runs](std::size_t k) {
        return in_any_run(runs, k);
    };
    const auto first = std::find_if(pretokens.begin(), pretokens.end(), [](const Pretoken& p) {
        return std::any_of(p.text.begin(), p.text.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0xC3;
        });
    });
    const bool capitalisedText = first != pretokens.end() && opensWithCapital(first->text);
    // The name first: few words are it, and it needs no lower-cased copy of the others.
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        const std::string& word = pretokens[k].text;
        if (word.size() != name.size() || !equalsIgnoringAsciiCase(word, name)) continue;
        if (nounsCapitalised && !opensWithCapital(word)) continue;
        const Pretoken& next = pretokens[k + 1];
        if (inRun(k)) continue;
        if (!inRun(k + 1)) {
            const bool markAfter = next.prefix.empty() && isWrittenMark(next.text);
            const bool wordAfter = capitalisedText && !next.prefix.empty() &&
                                   (next.text == "(" || (opensWithSmallLetter(next.text) && !numbers.isNumberWord(lowercase(next.text))));
            if (markAfter || wordAfter) claim_run(runs, k, k + 2);
            continue;
        }
        // A number after it numbers an item unless one stands before it too: "Siehe Punkt
        // drei" is the third, "zwei Punkt drei" a decimal. The name is kept with the word
        // before it, and the number read on its own.
        if (k == 0 || inRun(k - 1) || pretokens[k].prefix.empty()) continue;
        const std::string& previous = pretokens[k - 1].text;
        const bool numberBefore = std::isdigit(static_cast<unsigned char>(previous.back())) || numbers.isNumberWord(lowercase(previous));
        const bool numberAfter = std::any_of(runs.begin(), runs.end(), [k](const WholeRun& r) { return r.begin == k + 1; });
        if (capitalisedText && numberAfter && !numberBefore && opensWithSmallLetter(next.text)) claim_run(runs, k - 1, k + 1);
    }
}

}  // namespace verbalith::itn
