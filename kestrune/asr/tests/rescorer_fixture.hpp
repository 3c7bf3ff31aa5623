// A vocabulary rescorer over the tiny CTC model set of ctc_test_models.hpp, with its tokenizer
// ("▁john" 1, "▁smith" 2), in a folder that lives as long as the fixture.
#pragma once

#include <optional>

#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/rescorer/vocabulary_rescorer.hpp"
#include "kestrune/asr/tests/ctc_test_models.hpp"

namespace kestrune::asr::testing {

struct RescorerFixture {
    explicit RescorerFixture(std::vector<CustomVocabularyTerm> terms,
                             VocabularyRescorer::Config config = VocabularyRescorer::Config::defaultConfig()) {
        writeCtcModels(folder.path() / "ctc");
        CustomVocabularyContext vocabulary;
        vocabulary.terms = std::move(terms);
        rescorer.emplace(VocabularyRescorer::create(
            CtcKeywordSpotter(CtcModels::loadDirect(folder.path() / "ctc", CtcModelVariant::ctc110m), ctcBlank),
            vocabulary, config, folder.path() / "ctc"));
    }
    test_support::ml::TempDir folder;
    std::optional<VocabularyRescorer> rescorer;
};

}  // namespace kestrune::asr::testing
