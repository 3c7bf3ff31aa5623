#include "verbalith/itn/hi/decimal.hpp"

#include <optional>
#include <vector>

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"

namespace verbalith::itn::hi::decimal {

namespace {

constexpr std::string_view pointWord = "दशमलव";

}  // namespace

std::string process(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::string(text);
    std::vector<std::string> pieces;
    std::size_t free = 0;  // words before this index are part of a converted piece
    std::size_t i = 0;
    while (i < words.size()) {
        if (words[i] != pointWord) {
            pieces.emplace_back(words[i++]);
            continue;
        }
        std::size_t runStart = i;
        while (runStart > free && cardinal::is_numeric_word(words[runStart - 1])) --runStart;
        const std::vector<std::string_view> run(words.begin() + runStart, words.begin() + i);
        const std::optional<std::int64_t> integer = cardinal::words_to_number(run);
        std::string fraction;
        std::size_t next = i + 1;
        for (; next < words.size(); ++next) {
            const std::optional<std::int64_t> digit = cardinal::digit_word_value(words[next]);
            if (!digit) break;
            fraction += cardinal::to_devanagari_digit(static_cast<int>(*digit));
        }
        if (!integer || fraction.empty()) {
            pieces.emplace_back(words[i++]);
            continue;
        }
        pieces.resize(pieces.size() - run.size());
        pieces.push_back(cardinal::to_devanagari(*integer) + "." + fraction);
        free = next;
        i = next;
    }
    return cardinal::join_words(pieces);
}

}  // namespace verbalith::itn::hi::decimal
