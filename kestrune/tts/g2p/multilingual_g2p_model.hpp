// Predicts the phonemes of one word in one of nine languages with a byte-level neural encoder
// and decoder: the tagged word's UTF-8 bytes go in as tokens (byte + 3), the decoder produces
// byte tokens greedily until its end token or 128 steps, and the bytes are read back as text
// whose characters are the phonemes. Nothing is downloaded here: "MultilingualG2PEncoder.mlmodelc"
// and "MultilingualG2PDecoder.mlmodelc" must lie in <synthesis cache>/Models/kokoro.
//
//   auto phonemes = MultilingualG2PModel::shared().phonemize("bonjour", MultilingualG2PLanguage::french);
//
// A serial object: loading and prediction run one at a time under one lock; the process-wide
// instance never unloads and a failed load is repeated in full on the next call.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/described_error.hpp"
#include "kestrune/tts/g2p/multilingual_g2p_language.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

enum class MultilingualG2PErrorKind { modelLoadFailed, encoderPredictionFailed, decoderPredictionFailed };

class MultilingualG2PError : public DescribedError<MultilingualG2PErrorKind> {
public:
    using Kind = MultilingualG2PErrorKind;

    static MultilingualG2PError modelLoadFailed(const std::string& message) {
        return {Kind::modelLoadFailed, "Failed to load multilingual G2P model: " + message};
    }
    static MultilingualG2PError encoderPredictionFailed() {
        return {Kind::encoderPredictionFailed, "Multilingual G2P encoder prediction failed."};
    }
    static MultilingualG2PError decoderPredictionFailed() {
        return {Kind::decoderPredictionFailed, "Multilingual G2P decoder prediction failed."};
    }

private:
    using DescribedError::DescribedError;
};

class MultilingualG2PModel {
public:
    static constexpr std::int32_t padTokenId = 0;
    static constexpr std::int32_t eosTokenId = 1;
    static constexpr std::int32_t byteOffset = 3;
    static constexpr int maxDecodeSteps = 128;

    // A private instance (hosts and tests); engines use shared().
    MultilingualG2PModel() = default;
    static MultilingualG2PModel& shared();

    // Loads both models unless they are loaded; throws MultilingualG2PError or the loader's error.
    void ensureModelsAvailable();
    // One string per output character, whitespace characters left out; none when the bytes
    // are not UTF-8 or nothing was produced. Load failures are thrown.
    std::optional<std::vector<std::string>> phonemize(std::string_view word, MultilingualG2PLanguage language);

private:
    void loadIfNeeded();

    AppLogger logger_{"com.kestrune.tts", "MultilingualG2PModel"};
    std::mutex lock_;
    std::shared_ptr<platform::ml::Model> encoder_;
    std::shared_ptr<platform::ml::Model> decoder_;
};

}  // namespace kestrune::tts
