// NeuTts test fixtures: a tokenizer description with the special tokens, speaker references
// and tiny models of the real shapes (28 layers × 1,048,576 cache values a side).
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/tts/chatterbox/tests/chatterbox_fixtures.hpp"

namespace kestrune::tts::neu_tts_test {

// Ids: the 256 byte characters 0 … 255, "Hi" 256 (merge "H i"), the prompt markers 300 … 303,
// the emotion tags 304 … 309 ("<|ANGRY|>" … "<|SURPRISED|>"), "<|speech_0|>" 400.
inline constexpr int64_t textPromptStart = 300, textPromptEnd = 301, generationStart = 302, generationEnd = 303,
                         happyTag = 307, speech0 = 400, vocabSize = 464;

nlohmann::json tokenizerDescription(const std::set<std::string>& without = {});
void writeReference(const std::filesystem::path& path, const std::vector<int64_t>& codes, const std::string& text);

struct Models {
    chatterbox_test::TokenScript script{.vocab = vocabSize,
                                        .contextLen = 9,
                                        .stopAfter = 59,
                                        .stopToken = generationEnd,
                                        .firstCode = speech0,
                                        .rows = 1};
    std::string logitsType = "fp32";
    bool withKvV = true;
    int64_t cacheLayers = 28;  // of the prefill's cache outputs
    std::string audioType = "fp32";  // of the codec output
};
void writeModels(const std::filesystem::path& folder, const Models& models);
// Models, "tokenizer.json" and the four speaker references ("Hi", codes 1 2 3).
void writeRepository(const std::filesystem::path& repoDir, const Models& models = {});

}  // namespace kestrune::tts::neu_tts_test
