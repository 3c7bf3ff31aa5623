// The two text steps every pass of the LuxTts English normalizer takes: a decimal integer read
// from digits, and every match of an expression rewritten from its groups.
#pragma once

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/unicode/regex.hpp"

namespace kestrune::tts::lux_tts_normalizer_text {

using Groups = std::vector<std::string_view>;

// A signed 64-bit decimal integer, or none (overflow, sign or other characters).
inline std::optional<int64_t> integerValue(std::string_view digits) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Every match rewritten by `transform` of its groups (absent groups empty), or kept where it
// gives none; the last match first, so that the earlier byte ranges stay valid. `pad` puts a
// space on each side of a replacement.
inline std::string rewriteMatches(const platform::unicode::Regex& regex, std::string_view text,
                                  const std::function<std::optional<std::string>(const Groups&)>& transform,
                                  bool pad) {
    const auto matches = regex.matches(text);
    std::string out(text);
    for (auto match = matches.rbegin(); match != matches.rend(); ++match) {
        Groups groups;
        for (const auto& group : match->groups)
            groups.push_back(group ? text.substr(group->lower, group->upper - group->lower) : std::string_view());
        if (auto replacement = transform(groups)) {
            const auto range = match->range();
            out.replace(range.lower, range.upper - range.lower, pad ? " " + *replacement + " " : *replacement);
        }
    }
    return out;
}

}  // namespace kestrune::tts::lux_tts_normalizer_text
