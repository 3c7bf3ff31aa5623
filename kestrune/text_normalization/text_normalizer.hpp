// Kestrune's entry to Verbalith: spoken-to-written normalization of a span or a
// sentence, written-to-spoken normalization, and the custom rules, over the roro_ C
// interface. Sentence ITN first hides the spoken words that also name symbols
// ("period", "dash", "plus" ...) behind private-use placeholders wherever the
// part-of-speech tagger calls them content words, and puts them back afterwards, so
// "the period of time" keeps its word.
//
// No mutable state: any thread may call any member; rules are process-wide.
//
//     kestrune::TextNormalizer::shared().normalizeSentence("i paid twenty dollars");
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kestrune/asr/parakeet/asr_result.hpp"
#include "kestrune/text_normalization/part_of_speech_tagger.hpp"

namespace kestrune {

class TextNormalizer {
public:
    static TextNormalizer& shared();

    TextNormalizer();
    explicit TextNormalizer(std::shared_ptr<const PartOfSpeechTagger> tagger);

    bool isNativeAvailable = true;
    bool isTnAvailable() const { return true; }

    // Each gives back the caller's text when the library gives no result, and a text
    // holding U+0000 (which C would cut short) unchanged.
    std::string normalize(std::string_view text) const;
    std::string tnNormalize(std::string_view text) const;
    std::string tnNormalizeSentence(std::string_view text) const;
    std::string normalizeSentence(std::string_view text) const;
    // A longest window of 0 means 16.
    std::string normalizeSentence(std::string_view text, std::uint32_t maxSpanTokens) const;
    // The result with its text normalized as a sentence; unchanged when the text is.
    // A changed result keeps every field but the performance metrics, which are
    // dropped; its token timings are not realigned with the new text.
    asr::ASRResult normalize(const asr::ASRResult& result) const;

    // A spoken or written text holding U+0000 is not taken (it would be cut short).
    void addRule(std::string_view spoken, std::string_view written) const;
    bool removeRule(std::string_view spoken) const;
    void clearRules() const;
    std::int64_t ruleCount() const;
    std::optional<std::string> version() const;

    struct MaskingResult {
        std::string masked;
        std::map<std::string, std::string> restore;  // placeholder character -> word as written
    };
    MaskingResult maskAmbiguousWords(std::string_view text) const;

private:
    template <class Call>
    std::string sentenceWithMasking(std::string_view text, Call&& call) const;

    std::shared_ptr<const PartOfSpeechTagger> tagger_;
};

}  // namespace kestrune
