// A text cut into its Unicode scalars, each as a view of its UTF-8 bytes.
#pragma once

#include <string_view>
#include <vector>

#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

inline std::vector<std::string_view> unicodeScalars(std::string_view text) {
    std::vector<std::string_view> scalars;
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t start = position;
        platform::unicode::decodeNext(text, position);
        scalars.push_back(text.substr(start, position - start));
    }
    return scalars;
}

}  // namespace kestrune::tts
