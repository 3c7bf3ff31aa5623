// A title before a name as the Chinese and Japanese written-to-spoken sides say it, in
// Latin letters ("Dr. Geo" is "boshi Geo", "dokutaa Geo"), written back. Only before a
// name in capitals and after no lower-case Latin word: "ni shi boshi ma" and "mizu wo" are
// words of a sentence said in pinyin or romaji, and stay as they are.
//
// Pure functions; any thread.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace verbalith::itn {

struct SpokenTitle {
    std::string_view said;
    std::string_view written;
};

namespace detail {
std::string_view writeSpokenTitlesFrom(std::string_view text, std::size_t space, std::string& store,
                                       std::span<const SpokenTitle> titles);
}  // namespace detail

// The text itself when it says no title before a name, as nearly every text does, or the
// rewritten text, kept in `store`. A text without a space, as most are, is passed by here.
inline std::string_view write_spoken_titles(std::string_view text, std::string& store, std::span<const SpokenTitle> titles) {
    const std::size_t space = text.find(' ');
    return space == std::string_view::npos ? text : detail::writeSpokenTitlesFrom(text, space, store, titles);
}

}  // namespace verbalith::itn
