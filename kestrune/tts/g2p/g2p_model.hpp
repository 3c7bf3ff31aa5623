// Predicts the phonemes of one English word that no lexicon knows, with a neural encoder and a
// decoder run greedily (one token per step, at most 64 steps) over everything produced so far.
// Nothing is downloaded here: "g2p_vocab.json", "G2PEncoder.mlmodelc" and "G2PDecoder.mlmodelc"
// must lie in <synthesis cache>/Models/kokoro (the front ends' asset downloads put them there).
//
//   auto phonemes = G2PModel::shared().phonemize("quorvane");   // {"k", "w", ...} or none
//
// A serial object: loading and prediction run one at a time under one lock. The process-wide
// instance never unloads; a failed load is repeated in full on the next call.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kestrune/shared/app_logger.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

class G2PModel {
public:
    class G2PModelError : public std::exception {
    public:
        enum class Kind { vocabLoadFailed, modelLoadFailed, encoderPredictionFailed, decoderPredictionFailed };

        static G2PModelError vocabLoadFailed(const std::string& message) {
            return {Kind::vocabLoadFailed, "Failed to load G2P g2p_vocab.json: " + message};
        }
        static G2PModelError modelLoadFailed(const std::string& message) {
            return {Kind::modelLoadFailed, "Failed to load G2P model: " + message};
        }
        static G2PModelError encoderPredictionFailed() {
            return {Kind::encoderPredictionFailed, "G2P encoder prediction failed."};
        }
        static G2PModelError decoderPredictionFailed() {
            return {Kind::decoderPredictionFailed, "G2P decoder prediction failed."};
        }

        Kind kind() const { return kind_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        G2PModelError(Kind kind, std::string description) : kind_(kind), description_(std::move(description)) {}
        Kind kind_;
        std::string description_;
    };

    static constexpr int maxDecodeSteps = 64;

    // A private instance (hosts and tests); engines use shared().
    G2PModel() = default;
    static G2PModel& shared();

    // Loads the vocabulary and both models unless they are loaded. Throws G2PModelError, the
    // file system's or the parser's error, or the model loader's error.
    void ensureModelsAvailable();
    // The word's phonemes in order, or none when the decoder produced none. Load failures are
    // thrown as ensureModelsAvailable() throws them.
    std::optional<std::vector<std::string>> phonemize(std::string_view word);

private:
    void loadIfNeeded();
    std::vector<std::int32_t> inputIds(std::string_view word) const;

    AppLogger logger_{"com.kestrune.tts", "G2PModel"};
    std::mutex lock_;
    // Keys are single characters in their canonical (NFC) form.
    std::optional<std::unordered_map<std::string, std::int32_t>> graphemeToId_;
    std::optional<std::map<std::int32_t, std::string>> idToPhoneme_;
    std::int32_t bosTokenId_ = 1;
    std::int32_t eosTokenId_ = 2;
    std::int32_t unkTokenId_ = 3;
    std::shared_ptr<platform::ml::Model> encoder_;
    std::shared_ptr<platform::ml::Model> decoder_;
};

}  // namespace kestrune::tts
