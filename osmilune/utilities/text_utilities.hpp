// Text measures shared by the decoder and the stream transcriber, and the form of a word the
// result comparisons read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace osmilune {

struct TextUtilities {
    // Bytes of the ids as little-endian 32-bit integers over their raw DEFLATE size: high
    // for repetitive output. An empty list gives 0 (its stream is 2 bytes), so a window
    // without text asks for no retry. +infinity (after a debug log) when compression fails.
    static float compressionRatio(const std::vector<std::int64_t>& tokens);
    // The same over the text's UTF-8 bytes; empty or ill-formed text gives +infinity.
    static float compressionRatio(std::string_view text);
};

// A word as the comparisons see it: lower case, "-" as a space, punctuation removed, runs
// of spaces collapsed, white space trimmed. "well-known,   word" -> "well known word".
std::string normalized(std::string_view text);

}  // namespace osmilune
