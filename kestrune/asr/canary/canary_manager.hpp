// Kestrune's offline recognizer for the Canary encoder-decoder models: a recording (file or
// 16 kHz samples) is cut into 15 s windows 12 s apart; each window runs preprocessor, encoder
// and a greedy token-by-token decoder without a cache; the windows' ids are joined at their
// overlap and turned into text. Calls on one manager run one at a time.
//
//   auto manager = kestrune::asr::CanaryManager::load(kestrune::CanaryPrecision::int8);
//   std::string text = manager->transcribe(samples);
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "kestrune/asr/canary/canary_models.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune::asr {

class CanaryManager {
public:
    // Throws ASRError for an empty prompt: the first step reads the state at the last prompt id.
    explicit CanaryManager(CanaryModels models,
                           std::vector<std::int32_t> prompt = CanaryConfig::promptEnTranscribePnc());

    static std::unique_ptr<CanaryManager> load(CanaryPrecision precision,
                                               const DownloadProgressHandler& progressHandler = {});

    // Converted to 16 kHz mono first; converter errors pass on.
    std::string transcribe(const std::filesystem::path& audioURL);
    std::string transcribe(std::span<const float> audio);

    const std::vector<std::int32_t>& prompt() const { return prompt_; }

    // [start, end) of each window of n samples.
    static std::vector<std::pair<std::int64_t, std::int64_t>> windows(std::int64_t sampleCount);
    // The decoder's sequence length: the last declared dimension of "input_ids", else 128.
    static std::int64_t decoderSequenceLength(const platform::ml::Model& decoder);
    // "encoder_embeddings" [1, 188, 1024] (frame-major, from the hidden-major encoder output) and
    // "encoder_mask" [1, 188], 1 for the first encoderLength frames (clamped to 1...188).
    struct DecoderContext {
        platform::ml::MultiArray embeddings;
        platform::ml::MultiArray encoderMask;
    };
    static DecoderContext makeDecoderContext(const platform::ml::MultiArray& encoder, std::int64_t encoderLength);
    // The first strict maximum of the elements in memory order; NaN never wins.
    static std::int64_t bestToken(const platform::ml::MultiArray& logits);
    static std::string detokenize(const std::vector<std::int64_t>& ids, const Tokenizer& tokenizer);

private:
    std::vector<std::int64_t> transcribeWindow(std::span<const float> audio);
    std::vector<std::int64_t> greedyDecode(const DecoderContext& context);

    CanaryModels models_;
    std::vector<std::int32_t> prompt_;
    std::mutex lock_;
};

}  // namespace kestrune::asr
