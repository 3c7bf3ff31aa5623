#include "platform/base/strict_integer.hpp"

#include <charconv>

namespace platform {

std::optional<std::int64_t> parseStrictInteger(std::string_view text) {
    // from_chars takes "-" but not "+", and no blank or other character may slip through.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty() || text == "-") return std::nullopt;
    std::int64_t value = 0;
    const auto* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || next != end) return std::nullopt;
    return value;
}

}  // namespace platform
