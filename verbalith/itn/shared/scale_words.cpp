#include "verbalith/itn/shared/scale_words.hpp"

namespace verbalith::itn {

std::unordered_map<std::string_view, Int128> scale_values(std::span<const ScaleWord> scales) {
    std::unordered_map<std::string_view, Int128> values;
    for (const ScaleWord& scale : scales) values.emplace(scale.word, scale.value);
    return values;
}

std::optional<std::string_view> ending_scale(std::span<const ScaleWord> scales, std::string_view text, Int128 least,
                                             Int128 most) {
    std::optional<std::string_view> best;
    for (const ScaleWord& scale : scales) {
        if (scale.value < least || scale.value > most || !text.ends_with(scale.word)) continue;
        if (!best || scale.word.size() > best->size()) best = scale.word;
    }
    return best;
}

}  // namespace verbalith::itn
