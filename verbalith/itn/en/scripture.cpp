#include "verbalith/itn/en/scripture.hpp"

#include "verbalith/core/integer_text.hpp"
#include "verbalith/core/text.hpp"
#include "verbalith/core/words.hpp"
#include "verbalith/itn/en/cardinal.hpp"
#include "verbalith/itn/en/spoken_numbers.hpp"
#include "verbalith/itn/shared/number_runs.hpp"
#include "verbalith/tn/en/scripture.hpp"

namespace verbalith::itn::en::scripture {

namespace {

constexpr Int128 mostVerses = 176;

// A chapter's or a verse's number said whole.
std::optional<Int128> verseNumber(std::span<const std::string_view> words, std::size_t first, std::size_t last) {
    if (first >= last) return std::nullopt;
    const std::string said = joinWords(words, first, last);
    if (!spoken_numbers::is_well_formed(said)) return std::nullopt;
    const std::optional<Int128> value = cardinal::words_to_number(said);
    if (!value || *value < 1 || *value > mostVerses) return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> parse(std::string_view span) {
    const std::string_view trimmed = trim(span);
    std::string_view first = trimmed.substr(0, trimmed.find(' '));
    if (first.ends_with(',')) first.remove_suffix(1);
    if (!tn::en::scripture::is_book(first)) return std::nullopt;
    const std::vector<std::string_view> words = splitWords(trimmed);
    if (words.size() < 3) return std::nullopt;
    std::string_view book = words[0];
    const bool comma = book.ends_with(',');
    if (comma) book.remove_suffix(1);
    if (!tn::en::scripture::is_book(book)) return std::nullopt;
    std::size_t end = words.size();
    std::optional<Int128> last;
    for (std::size_t k = 1; k < words.size(); ++k) {
        if (asciiLowercase(words[k]) != "to") continue;
        last = verseNumber(words, k + 1, words.size());
        if (!last) return std::nullopt;
        end = k;
        break;
    }
    // Chapter and verse are two numbers: said as one ("twenty one") they are none, but
    // two digits are ("one one" is 1:1).
    const bool twoDigits = end == 3 && cardinal::single_digit_char(asciiLowercase(words[1])) &&
                           cardinal::single_digit_char(asciiLowercase(words[2]));
    if (!twoDigits && spoken_numbers::is_well_formed(joinWords(words, 1, end))) return std::nullopt;
    for (std::size_t split = end - 1; split > 1; --split) {
        const std::optional<Int128> chapter = verseNumber(words, 1, split);
        const std::optional<Int128> verse = verseNumber(words, split, end);
        if (!chapter || !verse) continue;
        if (last && *last <= *verse) return std::nullopt;
        std::string out = std::string(words[0]) + " " + decimalString(*chapter) + ":" + decimalString(*verse);
        if (last) out += "-" + decimalString(*last);
        return out;
    }
    return std::nullopt;
}

void join_references(const std::vector<Pretoken>& pretokens, std::vector<WholeRun>& runs) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::size_t k = runs[r].begin;
        if (k == 0 || pretokens[k].prefix.empty()) continue;
        const bool comma = k >= 2 && pretokens[k - 1].text == "," && pretokens[k - 1].prefix.empty();
        const std::size_t book = comma ? k - 2 : k - 1;
        if (!tn::en::scripture::is_book(pretokens[book].text) || (r > 0 && runs[r - 1].end > book)) continue;
        // The runs that follow the first one right after it or after "to": a chapter and
        // a verse may be runs of their own ("one one").
        constexpr std::size_t mostRuns = 4;
        std::size_t last = r;
        while (last + 1 < runs.size() && last + 1 < r + mostRuns) {
            const std::size_t end = runs[last].end;
            const bool adjacent = runs[last + 1].begin == end && !pretokens[end].prefix.empty();
            const bool afterTo = runs[last + 1].begin == end + 1 && asciiLowercase(pretokens[end].text) == "to";
            if (!adjacent && !afterTo) break;
            ++last;
        }
        for (std::size_t through = last + 1; through-- > r;) {
            std::string span;
            for (std::size_t j = book; j < runs[through].end; ++j) span += (j == book ? "" : pretokens[j].prefix) + pretokens[j].text;
            if (!parse(span)) continue;
            claim_run(runs, book, runs[through].end);
            break;
        }
    }
}

}  // namespace verbalith::itn::en::scripture
