#include "platform/unicode/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace platform::unicode {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// Length of the maximal subpart starting at `position` (at least 1) and the code point it
// forms when well-formed; the bounds of the second byte follow the table of well-formed
// UTF-8 byte sequences.
std::size_t scan(std::string_view text, std::size_t position, char32_t& codePoint) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(position);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int need = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        codePoint = replacementCharacter;
        return 1;
    }
    std::size_t i = position + 1;
    for (int k = 0; k < need; ++k, ++i) {
        const unsigned char lo = k == 0 ? low : 0x80;
        const unsigned char hi = k == 0 ? high : 0xBF;
        if (i >= text.size() || byte(i) < lo || byte(i) > hi) {
            codePoint = replacementCharacter;
            return i - position;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    codePoint = value;
    return i - position;
}

}  // namespace

char32_t detail::decodeNextScanned(std::string_view text, std::size_t& position) {
    char32_t codePoint = 0;
    position += scan(text, position, codePoint);
    return codePoint;
}

std::size_t wholeCharactersWithin(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return text.size();
    std::size_t end = 0;
    for (;;) {
        std::size_t next = end;
        decodeNext(text, next);
        if (next > bytes) return end;
        end = next;
    }
}

char32_t decodePrevious(std::string_view text, std::size_t& position) {
    // A character has at most three continuation bytes after its lead; the bytes after
    // `position` cannot belong to the character that ends there.
    const std::string_view before = text.substr(0, position);
    std::size_t begin = position - 1;
    while (begin > 0 && position - begin < 4 && (static_cast<unsigned char>(before[begin]) & 0xC0) == 0x80) --begin;
    char32_t codePoint = 0;
    if (begin + scan(before, begin, codePoint) == position) {
        position = begin;
        return codePoint;
    }
    // The last byte is a continuation byte that no lead claims: a part of its own.
    --position;
    return replacementCharacter;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = replacementCharacter;
    if (c > 0x10FFFF) c = replacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string decodeUtf8Lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t position = 0;
    while (position < bytes.size()) {
        char32_t codePoint = 0;
        const std::size_t length = scan(bytes, position, codePoint);
        if (codePoint == replacementCharacter && !(length == 3 && bytes.substr(position, 3) == "\xEF\xBF\xBD")) {
            appendUtf8(out, replacementCharacter);
        } else {
            out.append(bytes.substr(position, length));
        }
        position += length;
    }
    return out;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const char32_t c = decodeNext(text, position);
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            appendUtf8(out, unit);  // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

bool isAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

bool isValidUtf8(std::string_view bytes) {
    // Every text handed to the library is checked: ASCII goes eight bytes at a time and a
    // longer character is checked in place, with the bounds of the decoder's second byte.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, 8);
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        if (p == end) break;
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        std::ptrdiff_t need = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end - p <= need || p[1] < low || p[1] > high) return false;
        for (std::ptrdiff_t k = 2; k <= need; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
        }
        p += need + 1;
    }
    return true;
}

}  // namespace platform::unicode
