// Integers joined by two points or more ("二点六点二十五": a version, an address), written back
// group by group with points; the languages differ only in how a group and a point are read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/unicode/utf8.hpp"

namespace verbalith::itn {

// `readGroup(text)` gives the value of the integer at the start of `text` and its length in
// bytes, or none; `isPoint` says whether a character joins two groups. None for fewer than
// three groups, which are a decimal (or a time).
template <typename ReadGroup, typename IsPoint>
std::optional<std::pair<std::string, std::size_t>> written_dotted_groups(std::string_view text, ReadGroup readGroup,
                                                                         IsPoint isPoint) {
    std::string written;
    std::size_t position = 0, end = 0, groups = 0;
    for (;;) {
        const auto group = readGroup(text.substr(position));
        if (!group) break;
        if (groups++ > 0) written += '.';
        written += std::to_string(group->first);
        end = position + group->second;
        if (end >= text.size()) break;
        std::size_t next = end;
        if (!isPoint(platform::unicode::decodeNext(text, next))) break;
        position = next;
    }
    if (groups < 3) return std::nullopt;
    return std::pair{written, end};
}

}  // namespace verbalith::itn
