

#include "verbalith/core/words.hpp"
#include "verbalith/itn/hi/cardinal.hpp"
#include "verbalith/itn/hi/ordinal.hpp"
#include <algorithm>
#include <optional>
#include <vector>

namespace verbalith::itn::hi::ordinal {

namespace {

// Tried in this order; each is nine bytes.
constexpr std::string_view endings[] = {"वीं", "वां", "वें"};
constexpr std::size_t wordsBeforeOrdinal = 10;

}  // namespace

std::string process(std::string_view text) {
    const std::vector<std::string_view> words = splitWords(text);
    if (words.empty()) return std::string(text);
    std::vector<std::string> pieces;
    std::size_t free = 0;  // words before this index are part of a converted piece
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const auto ending = std::find_if(std::begin(endings), std::end(endings), [word](std::string_view e) {
            return word.size() > e.size() && word.ends_with(e);
        });
        bool converted = false;
        if (ending != std::end(endings)) {
            // The run of unconverted numeric words just before the ordinal word.
            std::size_t runStart = i;
            while (runStart > free && i - runStart < wordsBeforeOrdinal && cardinal::is_numeric_word(words[runStart - 1])) {
                --runStart;
            }
            for (std::size_t j = runStart; j <= i && !converted; ++j) {
                std::vector<std::string_view> candidate(words.begin() + j, words.begin() + i);
                candidate.push_back(word.substr(0, word.size() - ending->size()));
                const std::optional<std::int64_t> value = cardinal::words_to_number(candidate);
                if (!value) continue;
                pieces.resize(pieces.size() - (i - j));
                pieces.push_back(cardinal::to_devanagari(*value) + std::string(*ending));
                free = i + 1;
                converted = true;
            }
        }
        if (!converted) pieces.emplace_back(word);
    }
    return cardinal::join_words(pieces);
}

}  // namespace verbalith::itn::hi::ordinal
