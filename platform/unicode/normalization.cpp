#include "platform/unicode/normalization.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/icu_text.hpp"
#include "platform/unicode/utf8.hpp"

namespace platform::unicode {

namespace {

const icu::Normalizer2* instance(NormalizationForm form) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = nullptr;
    switch (form) {
    case NormalizationForm::nfc: normalizer = icu::Normalizer2::getNFCInstance(status); break;
    case NormalizationForm::nfd: normalizer = icu::Normalizer2::getNFDInstance(status); break;
    case NormalizationForm::nfkc: normalizer = icu::Normalizer2::getNFKCInstance(status); break;
    case NormalizationForm::nfkd: normalizer = icu::Normalizer2::getNFKDInstance(status); break;
    }
    return U_SUCCESS(status) ? normalizer : nullptr;
}

// Below U+0300 every code point is already in all four forms' composed shape except
// the compatibility characters of Latin-1, so ASCII needs no work for any form.
bool unchangedByAnyForm(std::string_view text) { return isAscii(text); }

// A well-formed three-byte letter or sign of a block without case: U+0900 to U+097F
// (Devanagari), U+2000 to U+203F (spaces, dashes, quotes), U+3000 to U+30FF (CJK marks, kana),
// U+4000 to U+9FFF (ideographs) and the full-width signs and digits before the full-width
// capitals, U+FF00 to U+FF20. ICU's lower case gives each back as it is.
bool caselessThreeBytes(std::string_view text, std::size_t at) {
    if (at + 2 >= text.size()) return false;
    const auto lead = static_cast<unsigned char>(text[at]);
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if (third < 0x80 || third > 0xBF) return false;
    if (lead == 0xE0) return second == 0xA4 || second == 0xA5;
    if (lead == 0xE2) return second == 0x80;
    if (lead == 0xE3) return second >= 0x80 && second <= 0x83;
    if (lead == 0xEF) return second == 0xBC && third <= 0xA0;
    return lead >= 0xE4 && lead <= 0xE9 && second >= 0x80 && second <= 0xBF;
}

}  // namespace

std::string normalize(std::string_view text, NormalizationForm form) {
    if (unchangedByAnyForm(text)) return std::string(text);
    const icu::Normalizer2* normalizer = instance(form);
    if (normalizer == nullptr) return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer->normalize(toIcuText(text), status);
    return U_SUCCESS(status) ? fromIcuText(result) : std::string(text);
}

std::string normalize(std::string_view text, NormalizationForm form, std::size_t pieceBytes,
                      const std::function<void()>& betweenPieces) {
    const icu::Normalizer2* normalizer = instance(form);
    std::string out;
    for (std::size_t start = 0; start < text.size();) {
        betweenPieces();
        std::size_t end = std::min(text.size(), start + pieceBytes);
        if (normalizer != nullptr) {
            while (end < text.size()) {
                std::size_t next = end;
                const char32_t c = decodeNext(text, next);
                if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && normalizer->hasBoundaryBefore(UChar32(c)))
                    break;
                end = next;
            }
        }
        out += normalize(text.substr(start, end - start), form);
        start = end;
    }
    return out;
}

std::string lowercased(std::string_view text) {
    // ASCII and Latin-1 (U+0080 to U+00FF, two bytes led by C2 or C3) are most European
    // text: their capitals À to Þ, × aside, lie 0x20 below their small letters.
    // Hindi, Japanese and Chinese text is mostly of blocks without case, copied as it is.
    // Text with any other letter goes to ICU, whole.
    std::string out(text);
    std::size_t i = 0;
    // ASCII eight bytes at a time up to the first byte beyond it; the loop below goes on
    // from there. An ASCII byte plus 0x80 - 'A' reaches its top bit from 'A' on, plus
    // 0x80 - '[' from '[' on; no sum carries into the next byte.
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x80 * ones;
    for (; i + 8 <= out.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, out.data() + i, 8);
        if (word & tops) break;
        const std::uint64_t capital = ((word + (0x80 - 'A') * ones) ^ (word + (0x80 - '[') * ones)) & tops;
        word |= capital >> 2;
        std::memcpy(out.data() + i, &word, 8);
    }
    while (i < out.size()) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (byte < 0x80) {
            if (byte >= 'A' && byte <= 'Z') out[i] = static_cast<char>(byte - 'A' + 'a');
            ++i;
            continue;
        }
        const auto next = i + 1 < out.size() ? static_cast<unsigned char>(out[i + 1]) : 0u;
        if ((byte == 0xC2 || byte == 0xC3) && next >= 0x80 && next <= 0xBF) {
            if (byte == 0xC3 && next <= 0x9E && next != 0x97) out[i + 1] = static_cast<char>(next + 0x20);
            i += 2;
            continue;
        }
        if (!caselessThreeBytes(out, i)) {
            icu::UnicodeString unicode = toIcuText(text);
            unicode.toLower(icu::Locale::getRoot());
            return fromIcuText(unicode);
        }
        i += 3;
    }
    return out;
}

std::string uppercased(std::string_view text) {
    icu::UnicodeString unicode = toIcuText(text);
    unicode.toUpper(icu::Locale::getRoot());
    return fromIcuText(unicode);
}

std::string foldDiacritics(std::string_view text) {
    if (isAscii(text)) return std::string(text);
    const icu::UnicodeString decomposed = toIcuText(normalize(text, NormalizationForm::nfd));
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) kept.append(c);
        i += U16_LENGTH(c);
    }
    return normalize(fromIcuText(kept), NormalizationForm::nfc);
}

std::string canonicalKey(std::string_view text) {
    // Single code points below U+0300 are their own NFC form.
    std::size_t position = 0;
    bool simple = true;
    while (position < text.size() && simple) simple = decodeNext(text, position) < 0x300;
    if (simple) return std::string(text);
    return normalize(text, NormalizationForm::nfc);
}

std::vector<std::string> canonicalCharacters(std::string_view text) {
    std::vector<std::string> keys;
    for (const std::string_view cluster : graphemes(text)) keys.push_back(canonicalKey(cluster));
    return keys;
}

std::string asciiLowercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string asciiUppercased(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace platform::unicode
