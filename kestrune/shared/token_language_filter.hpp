// Keeps a multilingual decoder's candidates in the script of the language the caller named.
//
//   auto choice = kestrune::TokenLanguageFilter::filterTopK(ids, logits, vocabulary, kestrune::Script::cyrillic);
//   if (choice) emit(choice->tokenId);
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

enum class Script { latin, cyrillic, greek };

enum class Language {
    english, spanish, french, german, italian, portuguese, romanian, dutch, danish, swedish, finnish, hungarian,
    estonian, latvian, lithuanian, maltese, polish, czech, slovak, slovenian, croatian, bosnian, russian, ukrainian,
    belarusian, bulgarian, serbian, greek,
};

const std::vector<Language>& allLanguages();
std::string_view rawValue(Language language);  // the two-letter code
// Exact, case-sensitive match of the two-letter code.
std::optional<Language> language(std::string_view code);
Script script(Language language);

class TokenLanguageFilter {
public:
    struct Choice {
        int tokenId;
        float probability;  // softmax over all candidates considered
    };

    // True when every scalar of the UTF-8 text is allowed for the script; empty text matches.
    static bool matches(std::string_view text, Script script);

    // The best candidate written in the preferred script (word marks removed first; a bare word
    // mark passes any script), or nothing when none is.
    static std::optional<Choice> filterTopK(const std::vector<int>& topKIds, const std::vector<float>& topKLogits,
                                            const std::map<int, std::string>& vocabulary, Script preferredScript);
};

}  // namespace kestrune
