// Plain-text search in which characters compare by canonical equivalence
// (a precomposed letter matches its decomposed sequence).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/unicode/regex.hpp"

namespace platform::unicode {

// The first occurrence of `pattern` inside [from, to) of `text`, beginning and ending
// on character boundaries. An empty pattern finds nothing.
std::optional<TextRange> findCanonical(std::string_view text, std::string_view pattern, std::size_t from,
                                       std::size_t to);

// One text searched many times for one pattern; both must outlive it.
class CanonicalSearch {
public:
    CanonicalSearch(std::string_view text, std::string_view pattern);
    ~CanonicalSearch();
    CanonicalSearch(const CanonicalSearch&) = delete;
    CanonicalSearch& operator=(const CanonicalSearch&) = delete;

    std::optional<TextRange> find(std::size_t from, std::size_t to);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Every non-overlapping occurrence of the exact bytes, scanning from the start (no
// canonical equivalence: for texts whose characters must match byte for byte).
std::string replacingBytes(std::string_view text, std::string_view pattern, std::string_view replacement);

// Every non-overlapping occurrence, scanning from the start, replaced literally.
std::string replacingOccurrences(std::string_view text, std::string_view pattern, std::string_view replacement);

}  // namespace platform::unicode
