// Text nested far deeper than any real file, for the tests of readers that
// must refuse it rather than recurse through it.
#pragma once

#include <string>

namespace test_support::hostile {

inline constexpr int hostileDepth = 100000;

// `open` `depth` times, then `inner`, then `close` as many times.
inline std::string nestedText(const std::string& open, const std::string& inner, const std::string& close,
                              int depth = hostileDepth) {
    std::string text;
    text.reserve(size_t(depth) * (open.size() + close.size()) + inner.size());
    for (int k = 0; k < depth; ++k) text += open;
    text += inner;
    for (int k = 0; k < depth; ++k) text += close;
    return text;
}

}  // namespace test_support::hostile
