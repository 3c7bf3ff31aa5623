// Byte tests of the passes that look for a number or a word's edge in UTF-8 text without
// decoding it: a byte of a non-ASCII scalar counts as a letter's. Header-only. Pure; any thread.
#pragma once

namespace kestrune::tts::word_bytes {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// An ASCII letter or digit, or a byte of a scalar beyond ASCII.
inline bool isWordByte(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (static_cast<unsigned char>(c) & 0x80) != 0;
}

}  // namespace kestrune::tts::word_bytes
