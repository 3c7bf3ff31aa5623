#include "verbalith/itn/shared/fixed_words.hpp"

namespace verbalith::itn {

std::size_t fixed_word_at(std::string_view rest, std::span<const FixedWord> words) {
    for (const FixedWord& fixed : words) {
        if (!rest.starts_with(fixed.word)) continue;
        if (!fixed.unlessFollowedBy.empty() && rest.substr(fixed.word.size()).starts_with(fixed.unlessFollowedBy)) continue;
        return fixed.word.size();
    }
    return 0;
}

}  // namespace verbalith::itn
