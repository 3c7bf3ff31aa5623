#include "app/library/white_space.hpp"

#include <algorithm>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace quorvane::library {

std::string trimmingWhiteSpace(std::string_view text) {
    std::size_t begin = text.size(), end = 0, position = 0;
    while (position < text.size()) {
        const std::size_t start = position;
        if (!platform::unicode::isWhiteSpace(platform::unicode::decodeNext(text, position))) {
            begin = std::min(begin, start);
            end = position;
        }
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

}  // namespace quorvane::library
