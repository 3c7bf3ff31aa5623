// A language's scale words ("hundert", "millones", "milliard") with their values: one
// table per language, kept by its cardinal reader, that every other reader of the
// language asks rather than listing the words again.
//
// Pure functions over constant data; any thread.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>

#include "verbalith/core/integer_text.hpp"

namespace verbalith::itn {

struct ScaleWord {
    std::string_view word;  // lower-case
    Int128 value;
};

// The table as a map from word to value, built once per table.
std::unordered_map<std::string_view, Int128> scale_values(std::span<const ScaleWord> scales);

// The longest scale word with a value from `least` to `most` that `text` ends with
// ("zwei komma fünf millionen" ends with "millionen"), or nothing.
std::optional<std::string_view> ending_scale(std::span<const ScaleWord> scales, std::string_view text, Int128 least,
                                             Int128 most);

}  // namespace verbalith::itn
