// Normalization forms, case mapping and accent folding.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::unicode {

enum class NormalizationForm { nfc, nfd, nfkc, nfkd };

std::string normalize(std::string_view text, NormalizationForm form);

// The same text, normalized a piece of about `pieceBytes` at a time, each piece cut before a
// character the form never joins to what precedes it, so the result is the whole text's;
// `betweenPieces` runs before each piece (a caller's stop check). A run with no such place
// stays one piece.
std::string normalize(std::string_view text, NormalizationForm form, std::size_t pieceBytes,
                      const std::function<void()>& betweenPieces);

// Full default lower-case mapping (root locale, not the user's).
std::string lowercased(std::string_view text);

// Full default upper-case mapping (root locale).
std::string uppercased(std::string_view text);

// ASCII letters alone changed, every other byte kept: for keys, flags and the words of fixed
// tables, where the full mapping's changes to other letters are not wanted.
std::string asciiLowercased(std::string_view text);
std::string asciiUppercased(std::string_view text);

// Diacritic-insensitive folding: canonical decomposition, non-spacing marks removed,
// recomposed (é and e + U+0301 both become e).
std::string foldDiacritics(std::string_view text);

// Key under which canonically equivalent texts fall together (their NFC form).
std::string canonicalKey(std::string_view text);

// The canonical key of each user-perceived character (grapheme cluster), in order:
// what canonically equivalent texts are matched character by character on.
std::vector<std::string> canonicalCharacters(std::string_view text);

}  // namespace platform::unicode
