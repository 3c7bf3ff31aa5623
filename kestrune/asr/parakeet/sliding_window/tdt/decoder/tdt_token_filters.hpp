// Keeps a multilingual decoder's choices in the spoken language: a token written in another
// script gives way to the best top-K candidate in the language's script, and in French a fixed
// list of English pieces gives way to the best Latin candidate off the list. Both work only on
// the joint network's top-K lists and change the decision in place.
//
//   TdtTokenFilters::tokenLanguageFilter(label, score, &ids, &logits, Language::spanish, &vocabulary, blankId);
//   if (language == Language::french) TdtTokenFilters::applyEnglishBlocklist(label, score, &ids, &logits, &vocabulary, blankId);
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kestrune/shared/token_language_filter.hpp"

namespace kestrune::asr {

struct TdtTokenFilters {
    TdtTokenFilters() = delete;

    // English pieces of the multilingual vocabulary that French speech must not produce.
    static const std::set<int>& englishBlocklistIds();

    static void tokenLanguageFilter(int& label, float& score, const std::vector<int>* topKIds,
                                    const std::vector<float>* topKLogits, std::optional<Language> language,
                                    const std::map<int, std::string>* vocabulary, int blankId);

    static void applyEnglishBlocklist(int& label, float& score, const std::vector<int>* topKIds,
                                      const std::vector<float>* topKLogits,
                                      const std::map<int, std::string>* vocabulary, int blankId);
};

}  // namespace kestrune::asr
