#include "verbalith/itn/shared/digit_groups.hpp"

#include <algorithm>
#include <vector>

#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/shared/number_runs.hpp"

namespace verbalith::itn {

namespace {

constexpr std::size_t fewestDigits = 7;
constexpr std::size_t longestGroupOfAKind = 4;
constexpr std::size_t longestDigitWord = 7;  // bytes: "sieben", "quatre", "zéro"

bool spellsDigit(std::string_view word, const DigitGroupWords& words) {
    return !word.empty() && word.size() <= longestDigitWord && words.digitOf(lowercase(word)).has_value();
}

bool spellsDigitOrPlus(std::string_view word, const DigitGroupWords& words) {
    if (spellsDigit(word, words)) return true;
    const std::string lowered = word.size() <= longestDigitWord ? lowercase(word) : std::string();
    return !lowered.empty() && (lowered == words.plus[0] || lowered == words.plus[1]);
}

}  // namespace

bool groups_make_one_number(const std::vector<std::string>& groups, bool plus) {
    const std::size_t length = groups[0].size();
    const bool alike = std::all_of(groups.begin(), groups.end(), [&](const std::string& g) { return g.size() == length; });
    return plus || !alike || (length > 1 && length <= longestGroupOfAKind);
}

std::optional<std::string> read_digit_groups(std::string_view window, const DigitGroupWords& words) {
    window = trim(window);
    if (window.find(',') == std::string_view::npos) return std::nullopt;  // the path of nearly every window
    const std::string_view opening = window.substr(0, window.find_first_of(" ,"));
    if (!spellsDigitOrPlus(opening, words)) return std::nullopt;
    const std::string lowered = lowercase(window);
    const std::string_view text = lowered;
    std::vector<std::string> groups;
    std::size_t total = 0;
    bool plus = false;
    for (std::size_t begin = 0; begin <= text.size();) {
        const std::size_t comma = std::min(text.find(',', begin), text.size());
        std::vector<std::string_view> said = splitWords(text.substr(begin, comma - begin));
        if (groups.empty() && !said.empty() && (said[0] == words.plus[0] || said[0] == words.plus[1])) {
            plus = true;
            said.erase(said.begin());
        }
        if (said.empty()) return std::nullopt;
        std::string digits;
        for (const std::string_view word : said) {
            const std::optional<char> digit = words.digitOf(word);
            if (!digit) return std::nullopt;
            digits += *digit;
        }
        total += digits.size();
        groups.push_back(std::move(digits));
        begin = comma + 1;
    }
    if (groups.size() < 2 || total < fewestDigits || !groups_make_one_number(groups, plus)) return std::nullopt;
    std::string out = plus ? "+" : "";
    for (std::size_t g = 0; g < groups.size(); ++g) out += (g == 0 ? "" : plus ? " " : std::string(words.joint)) + groups[g];
    return out;
}

void join_digit_groups(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const DigitGroupWords& words) {
    // Only a comma between two digit words can join groups: most sentences have none.
    const auto isDigit = [&](std::size_t k) { return spellsDigit(pretokens[k].text, words); };
    bool between = false;
    for (std::size_t k = 1; !between && k + 1 < pretokens.size(); ++k) {
        between = pretokens[k].text == "," && isDigit(k - 1) && isDigit(k + 1);
    }
    if (!between) return;
    const auto isDecimalPoint = [&](std::string_view word) {
        if (word.size() > longestDigitWord + 1) return false;
        const std::string lowered = lowercase(word);
        return !lowered.empty() && (lowered == words.decimal[0] || lowered == words.decimal[1]);
    };
    const auto isPlus = [&](std::size_t k) { return !isDigit(k) && spellsDigitOrPlus(pretokens[k].text, words); };
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t k = 0; k < pretokens.size(); ++k) {
        if (!isDigit(k) && !(isPlus(k) && k + 1 < pretokens.size() && isDigit(k + 1))) continue;
        std::size_t end = k + 1;
        bool commas = false;
        while (end < pretokens.size()) {
            if (isDigit(end) && !pretokens[end].prefix.empty()) {
                ++end;
            } else if (pretokens[end].text == "," && pretokens[end].prefix.empty() && end + 1 < pretokens.size() &&
                       isDigit(end + 1) && !pretokens[end + 1].prefix.empty()) {
                commas = true;
                end += 2;
            } else {
                break;
            }
        }
        const bool fraction = k > 0 && isDecimalPoint(pretokens[k - 1].text);
        if (commas && !fraction) {
            std::string text = pretokens[k].text;
            for (std::size_t j = k + 1; j < end; ++j) text += pretokens[j].prefix + pretokens[j].text;
            if (read_digit_groups(text, words)) found.emplace_back(k, end);
        }
        k = end - 1;
    }
    for (const auto& [begin, end] : found) claim_run(runs, begin, end);
}

void join_decimal_fractions(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs, const DigitGroupWords& words,
                            std::size_t longestWindow, bool (*unitWord)(std::string_view lowered)) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t k = 0; k + 1 < pretokens.size(); ++k) {
        // The point words are ASCII: compared in place, no lower-cased copy of every word of their length.
        const std::string_view word = pretokens[k].text;
        if (!equalsIgnoringAsciiCase(word, words.decimal[0]) && !equalsIgnoringAsciiCase(word, words.decimal[1])) continue;
        std::size_t end = k + 1;
        while (end < pretokens.size() && !pretokens[end].prefix.empty() && spellsDigit(pretokens[end].text, words)) ++end;
        if (end == k + 1) continue;
        std::size_t begin = k;
        for (const WholeRun& run : runs) {
            if (run.end == k) begin = run.begin;
        }
        // A whole number of one digit word that no run holds ("un", which may be an article).
        if (begin == k && k > 0 && !pretokens[k].prefix.empty() && spellsDigit(pretokens[k - 1].text, words)) begin = k - 1;
        const std::size_t digitsEnd = end;
        if (unitWord && end < pretokens.size() && !pretokens[end].prefix.empty() && unitWord(lowercase(pretokens[end].text))) ++end;
        // Shorter ones the windows hold, with a unit after them ("... huit secondes").
        if (end - begin > longestWindow) found.emplace_back(begin, end);
        k = digitsEnd - 1;
    }
    for (const auto& [begin, end] : found) claim_run(runs, begin, end);
}

}  // namespace verbalith::itn
