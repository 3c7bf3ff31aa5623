// The digit or sign a superscript scalar writes (⁰..⁹, ⁺, ⁻), for the passes that say a raised
// power or exponent. Header-only. Pure; any thread.
#pragma once

namespace kestrune::tts {

// '0'..'9', '+' or '-' for a superscript scalar, 0 for any other.
inline char superscriptSign(char32_t c) {
    if (c == 0xB9) return '1';
    if (c == 0xB2 || c == 0xB3) return static_cast<char>('0' + (c - 0xB0));
    if (c == 0x2070) return '0';
    if (c >= 0x2074 && c <= 0x2079) return static_cast<char>('0' + (c - 0x2070));
    if (c == 0x207A) return '+';
    if (c == 0x207B) return '-';
    return 0;
}

}  // namespace kestrune::tts
