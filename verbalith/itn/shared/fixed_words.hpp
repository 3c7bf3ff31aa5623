// Words that hold a numeral without naming a number ("一起" together, "星期二"
// Tuesday, "一緒" together): the passes that write numerals as digits copy them as
// they stand.
//
// Pure functions over constant tables; any thread.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace verbalith::itn {

struct FixedWord {
    std::string_view word;
    std::string_view unlessFollowedBy = {};  // "十分" is very, "十分钟" ten minutes
};

// The byte length of the first of `words` that starts `rest` (and is not followed by its
// exception), or 0.
std::size_t fixed_word_at(std::string_view rest, std::span<const FixedWord> words);

}  // namespace verbalith::itn
