// The dominant language of a text, as far as its writing system tells: Han (zh), Japanese
// kana (ja), Hangul (ko), Thai (th), Lao (lo) and Myanmar (my) letters name their language;
// a text led by any other script, or without letters, has none. That is all the word
// splitting needs: it only asks whether a text is written without spaces between words.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace osmilune {

class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;
    // A language code (primary subtag), or absent.
    virtual std::optional<std::string> dominantLanguage(std::string_view text) const;
};

}  // namespace osmilune
