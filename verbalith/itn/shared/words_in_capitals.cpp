#include "verbalith/itn/shared/words_in_capitals.hpp"

#include <algorithm>

#include "verbalith/core/text.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn {

namespace {

// Letters only, at least two, none of them lower case (German capitals included).
bool inCapitals(std::string_view word) {
    std::size_t letters = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 'A' && c <= 'Z') {
            ++letters;
        } else if (c == 0xC3 && i + 1 < word.size() &&
                   (word[i + 1] == '\x84' || word[i + 1] == '\x96' || word[i + 1] == '\x9C')) {
            ++letters;
            ++i;
        } else {
            return false;
        }
    }
    return letters >= 2;
}

bool hasLowerCase(std::string_view word) {
    for (std::size_t i = 0; i < word.size(); ++i) {
        const auto c = static_cast<unsigned char>(word[i]);
        if (c >= 'a' && c <= 'z') return true;
        if (c == 0xC3 && i + 1 < word.size() &&
            (word[i + 1] == '\xA4' || word[i + 1] == '\xB6' || word[i + 1] == '\xBC' || word[i + 1] == '\x9F')) {
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// Capitals and small letters mixed other than a capitalised word ("TWo", "fIVe", "ONe"),
// ASCII letters only: the case of a word typed wrong on purpose, as an autocorrect
// option's example names it.
bool inMixedCase(std::string_view word) {
    if (word.size() < 2) return false;
    std::size_t capitals = 0;
    for (const char c : word) {
        if (c >= 'A' && c <= 'Z') {
            ++capitals;
        } else if (c < 'a' || c > 'z') {
            return false;
        }
    }
    const bool capitalised = capitals == 1 && word[0] >= 'A' && word[0] <= 'Z';
    return capitals > 0 && capitals < word.size() && !capitalised;
}

// Each word of the `shape` that `reads` reads goes into a run of two with a free word
// beside it that `reads` does not read.
void keepShapedWords(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, bool (*shape)(std::string_view),
                     bool (*reads)(std::string_view lowered), bool needsLowerCase) {
    const std::size_t n = pretokens.size();
    if (n < 2) return;
    const auto isRead = [reads](std::string_view text) { return reads(lowercase(text)); };
    std::vector<std::size_t> names;
    for (std::size_t k = 0; k < n; ++k) {
        if (shape(pretokens[k].text) && isRead(pretokens[k].text)) names.push_back(k);
    }
    if (names.empty() || (needsLowerCase && std::none_of(pretokens.begin(), pretokens.end(),
                                                         [](const Pretoken& p) { return hasLowerCase(p.text); }))) {
        return;
    }
    const auto free = [&](std::size_t k) {
        return !isRead(pretokens[k].text) &&
               !in_any_run(runs, k);
    };
    for (const std::size_t k : names) {
        if (k > 0 && !pretokens[k].prefix.empty() && free(k - 1)) {
            claim_run(runs, k - 1, k + 1);
        } else if (k + 1 < n && free(k + 1)) {
            claim_run(runs, k, k + 2);
        }
    }
}

}  // namespace

void keep_words_in_capitals(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs,
                            bool (*reads)(std::string_view lowered)) {
    keepShapedWords(pretokens, runs, &inCapitals, reads, true);
}

void keep_words_in_mixed_case(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs,
                              bool (*reads)(std::string_view lowered)) {
    keepShapedWords(pretokens, runs, &inMixedCase, reads, false);
}

}  // namespace verbalith::itn
