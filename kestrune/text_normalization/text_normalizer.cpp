#include "kestrune/text_normalization/text_normalizer.hpp"

#include <vector>

#include "platform/unicode/normalization.hpp"
#include "platform/unicode/text_search.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/words.hpp"
#include "verbalith/capi/roro.h"

namespace kestrune {

namespace {

bool isAmbiguousWord(std::string_view lowered) {
    static constexpr std::string_view words[] = {"period", "dash", "colon", "pipe",   "slash",
                                                 "dot",    "plus", "hash",  "percent"};
    for (const std::string_view word : words) {
        if (lowered == word) return true;
    }
    return false;
}

constexpr char32_t firstPlaceholder = 0xE000;
constexpr char32_t lastPlaceholder = 0xF8FF;  // end of the Basic Multilingual Plane's private use area

bool holdsNul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Copies a string of the C interface and releases it; nothing for a null result.
std::optional<std::string> take(char* result) {
    if (!result) return std::nullopt;
    std::string copy(result);
    roro_free_string(result);
    return copy;
}

std::string textOr(char* result, std::string_view fallback) {
    std::optional<std::string> copy = take(result);
    return copy ? std::move(*copy) : std::string(fallback);
}

}  // namespace

TextNormalizer& TextNormalizer::shared() {
    static TextNormalizer instance;
    return instance;
}

TextNormalizer::TextNormalizer() : TextNormalizer(std::make_shared<RulePartOfSpeechTagger>()) {}

TextNormalizer::TextNormalizer(std::shared_ptr<const PartOfSpeechTagger> tagger) : tagger_(std::move(tagger)) {}

std::string TextNormalizer::normalize(std::string_view text) const {
    if (holdsNul(text)) return std::string(text);
    return textOr(roro_normalize(std::string(text).c_str()), text);
}

std::string TextNormalizer::tnNormalize(std::string_view text) const {
    if (holdsNul(text)) return std::string(text);
    return textOr(roro_tn_normalize(std::string(text).c_str()), text);
}

std::string TextNormalizer::tnNormalizeSentence(std::string_view text) const {
    if (holdsNul(text)) return std::string(text);
    return textOr(roro_tn_normalize_sentence(std::string(text).c_str()), text);
}

std::string TextNormalizer::normalizeSentence(std::string_view text) const {
    return sentenceWithMasking(text, [](const char* masked) { return roro_normalize_sentence(masked); });
}

std::string TextNormalizer::normalizeSentence(std::string_view text, std::uint32_t maxSpanTokens) const {
    return sentenceWithMasking(text, [&](const char* masked) {
        return roro_normalize_sentence_with_options(masked, 0, maxSpanTokens, 0);
    });
}

asr::ASRResult TextNormalizer::normalize(const asr::ASRResult& result) const {
    std::string text = normalizeSentence(result.text);
    if (text == result.text) return result;
    return asr::ASRResult{std::move(text),         result.confidence, result.duration,
                          result.processingTime,   result.tokenTimings, std::nullopt,
                          result.ctcDetectedTerms, result.ctcAppliedTerms};
}

template <class Call>
std::string TextNormalizer::sentenceWithMasking(std::string_view text, Call&& call) const {
    if (holdsNul(text)) return std::string(text);
    MaskingResult masking = maskAmbiguousWords(text);
    std::optional<std::string> result = take(call(masking.masked.c_str()));
    if (!result) return std::string(text);
    std::string restored = std::move(*result);
    for (const auto& [placeholder, word] : masking.restore) {
        // Byte for byte: a placeholder followed by a combining mark is still replaced.
        restored = platform::unicode::replacingBytes(restored, placeholder, word);
    }
    return restored;
}

TextNormalizer::MaskingResult TextNormalizer::maskAmbiguousWords(std::string_view text) const {
    const std::vector<std::string_view> words = platform::unicode::splitDroppingEmpty(text, ' ');
    bool anyAmbiguous = false;
    for (const std::string_view word : words) {
        anyAmbiguous = anyAmbiguous || isAmbiguousWord(platform::unicode::lowercased(word));
    }
    if (!anyAmbiguous) return {std::string(text), {}};

    MaskingResult result;
    char32_t next = firstPlaceholder;
    // A placeholder must not stand for anything already in the text, or restoring
    // would turn that character into a word too.
    const auto nextFreePlaceholder = [&]() -> std::optional<std::string> {
        for (; next <= lastPlaceholder; ++next) {
            std::string candidate;
            platform::unicode::appendUtf8(candidate, next);
            if (text.find(candidate) == std::string_view::npos) {
                ++next;
                return candidate;
            }
        }
        return std::nullopt;
    };
    for (const std::string_view word : words) {
        if (!result.masked.empty()) result.masked.push_back(' ');
        std::string_view output = word;
        std::optional<std::string> placeholder;
        if (isAmbiguousWord(platform::unicode::lowercased(word)) && words.size() >= 2) {
            const std::size_t first = text.find(word);
            if (first != std::string_view::npos) {
                const LexicalClass lexicalClass = tagger_->lexicalClass(text, first);
                if (lexicalClass == LexicalClass::noun || lexicalClass == LexicalClass::verb ||
                    lexicalClass == LexicalClass::adjective || lexicalClass == LexicalClass::adverb) {
                    placeholder = nextFreePlaceholder();
                }
            }
        }
        if (placeholder) {
            result.masked += *placeholder;
            result.restore.emplace(*placeholder, std::string(word));
        } else {
            result.masked += output;
        }
    }
    return result;
}

void TextNormalizer::addRule(std::string_view spoken, std::string_view written) const {
    if (holdsNul(spoken) || holdsNul(written)) return;
    roro_add_rule(std::string(spoken).c_str(), std::string(written).c_str());
}

bool TextNormalizer::removeRule(std::string_view spoken) const {
    if (holdsNul(spoken)) return false;
    return roro_remove_rule(std::string(spoken).c_str());
}

void TextNormalizer::clearRules() const {
    roro_clear_rules();
}

std::int64_t TextNormalizer::ruleCount() const {
    return static_cast<std::uint32_t>(roro_rule_count());
}

std::optional<std::string> TextNormalizer::version() const {
    const char* version = roro_version();
    if (!version) return std::nullopt;
    return std::string(version);
}

}  // namespace kestrune
