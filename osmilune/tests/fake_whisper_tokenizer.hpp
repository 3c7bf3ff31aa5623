// A tokenizer over a tiny vocabulary of 24 ids for decoder tests: text 0 ... 7 (the word of
// id t is "w<t>", whitespace 2), then the special tokens, timestamps from 17 (0.00 s).
#pragma once

#include "osmilune/core/text/whisper_tokenizer.hpp"
#include "platform/ml/float16.hpp"
#include "platform/ml/multi_array.hpp"

#include <map>
#include <string>

namespace osmilune::testing_support {

// The array types the decoder tests fill their logits, caches and features with; a test takes
// them with the tokenizer's ids through `using namespace testing_support;`.
using platform::ml::Float16;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

// Ids the tests write out in token lists: the end of text and the 0.00 s timestamp.
inline constexpr std::int64_t E = 8;
inline constexpr std::int64_t T = 17;

class FakeWhisperTokenizer : public WhisperTokenizer {
public:
    static constexpr std::int64_t vocabularySize = 24;

    FakeWhisperTokenizer() {
        special.whitespaceToken = 2;
        special.endToken = E;
        special.specialTokenBegin = E;
        special.startOfTranscriptToken = 9;
        special.englishToken = 10;
        special.translateToken = 12;
        special.transcribeToken = 13;
        special.startOfPreviousToken = 14;
        special.noSpeechToken = 15;
        special.noTimestampsToken = 16;
        special.timeTokenBegin = T;
        vocabulary = {{"<|endoftext|>", 8},  {"<|startoftranscript|>", 9}, {"<|en|>", 10},
                      {"<|fr|>", 11},        {"<|translate|>", 12},        {"<|transcribe|>", 13},
                      {"<|startofprev|>", 14}, {"<|nospeech|>", 15},       {"<|notimestamps|>", 16}};
        for (std::int64_t t = 0; t < 8; ++t) vocabulary["w" + std::to_string(t)] = t;
        for (std::int64_t t = 17; t < vocabularySize; ++t) vocabulary["<|" + std::to_string(t - 17) + ".00|>"] = t;
        languages = {10, 11};
    }

    std::vector<std::int64_t> encode(std::string_view) const override { return {}; }
    std::string decode(const std::vector<std::int64_t>& tokens) const override {
        std::string text;
        for (auto token : tokens) {
            auto name = convertIdToToken(token);
            text += name.value_or("?");
        }
        return text;
    }
    std::optional<std::int64_t> convertTokenToId(std::string_view token) const override {
        auto found = vocabulary.find(std::string(token));
        if (found == vocabulary.end()) return std::nullopt;
        return found->second;
    }
    std::optional<std::string> convertIdToToken(std::int64_t id) const override {
        for (const auto& [text, value] : vocabulary) {
            if (value == id) return text;
        }
        return std::nullopt;
    }
    const SpecialTokens& specialTokens() const override { return special; }
    const std::set<std::int64_t>& allLanguageTokens() const override { return languages; }
    WordTokens splitToWordTokens(const std::vector<std::int64_t>& tokenIds) const override {
        WordTokens words;
        for (auto token : tokenIds) {
            words.words.push_back(convertIdToToken(token).value_or("?"));
            words.wordTokens.push_back({token});
        }
        return words;
    }

    SpecialTokens special;
    std::map<std::string, std::int64_t> vocabulary;
    std::set<std::int64_t> languages;
};

inline constexpr std::int64_t V = FakeWhisperTokenizer::vocabularySize;

}  // namespace osmilune::testing_support
