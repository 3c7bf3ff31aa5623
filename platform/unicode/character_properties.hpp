// Unicode character properties of single code points (Unicode 15 tables).
#pragma once

namespace platform::unicode {

enum class GeneralCategory {
    Lu, Ll, Lt, Lm, Lo,
    Mn, Mc, Me,
    Nd, Nl, No,
    Pc, Pd, Ps, Pe, Pi, Pf, Po,
    Sm, Sc, Sk, So,
    Zs, Zl, Zp,
    Cc, Cf, Cs, Co, Cn,
};

GeneralCategory generalCategory(char32_t codePoint);

// The White_Space property (line breaks included).
bool isWhiteSpace(char32_t codePoint);

// One of the punctuation categories Pc, Pd, Ps, Pe, Pi, Pf, Po.
bool isPunctuation(char32_t codePoint);

// Upper-case or title-case letter (Lu, Lt).
bool isUppercaseLetter(char32_t codePoint);

// Numeric_Type decimal, digit or numeric (digits of any script, superscripts, vulgar fractions).
bool hasNumericType(char32_t codePoint);

// The Alphabetic property.
bool isAlphabetic(char32_t codePoint);

// The Diacritic property (accents, tone marks, length marks).
bool isDiacritic(char32_t codePoint);

// The Emoji or Emoji_Presentation property (Emoji also covers the ASCII digits, '#' and '*').
bool isEmoji(char32_t codePoint);

}  // namespace platform::unicode
