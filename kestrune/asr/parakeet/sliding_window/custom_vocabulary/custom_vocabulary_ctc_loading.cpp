// Loading a vocabulary together with the CTC models and the token ids of its terms (part of the
// recognizer library: it needs the model hub, which the file readers do not).
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/custom_vocabulary_context.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_models.hpp"
#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_tokenizer.hpp"

namespace kestrune::asr {

std::pair<CustomVocabularyContext, CtcModels> CustomVocabularyContext::loadWithCtcTokens(const std::string& path,
                                                                                         CtcModelVariant ctcVariant) {
    const auto folder = CtcModels::download(std::nullopt, ctcVariant, false);
    auto models = CtcModels::load(folder, ctcVariant);
    auto vocabulary = loadVocabularyFile(path);
    const auto tokenizer = CtcTokenizer::load(CtcModels::defaultCacheDirectory(ctcVariant));
    std::vector<CustomVocabularyTerm> terms;
    for (const auto& term : vocabulary.terms) {
        auto ids = tokenizer->encode(term.text);
        if (ids.empty()) continue;
        terms.emplace_back(term.text, term.weight, term.aliases, std::nullopt, std::move(ids), term.minSimilarity);
    }
    vocabulary.terms = std::move(terms);
    return {std::move(vocabulary), std::move(models)};
}

}  // namespace kestrune::asr
