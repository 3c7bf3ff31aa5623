// Greedy transducer decoding for the end-of-utterance streaming models: at most two tokens per
// encoder frame, through the separate prediction and joint networks or one fused model, and a
// stop of the whole call at the end-of-utterance token. The state (last token, one-layer LSTM
// state) carries from chunk to chunk and moves only on an emitted token. One owner, one call at
// a time.
//
//   RnntDecoder decoder(decoderModel, jointModel, nullptr);
//   auto result = decoder.decodeWithEOU(encoded, 0, 0, 2);   // the first two frames
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/model.hpp"

namespace kestrune::asr {

class RnntDecoderError : public std::exception {
public:
    static RnntDecoderError missingOutput(const std::string& name) { return RnntDecoderError(name); }
    const std::string& outputName() const { return name_; }
    const std::string& errorDescription() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

private:
    explicit RnntDecoderError(std::string name)
        : name_(std::move(name)), description_("RNNT decoder missing expected output: " + name_) {}
    std::string name_, description_;
};

class RnntDecoder {
public:
    static constexpr std::int32_t blankId = 1026;
    static constexpr std::int32_t eouId = 1024;
    static constexpr std::int64_t maxSymbolsPerStep = 2;
    static constexpr std::int64_t hiddenSize = 640;
    static constexpr std::int64_t layers = 1;

    struct DecodeResult {
        std::vector<std::int64_t> tokenIds;
        std::vector<std::int64_t> tokenFrames;  // within this call's encoder output
        bool eouDetected = false;
    };

    RnntDecoder(std::shared_ptr<platform::ml::Model> decoderModel, std::shared_ptr<platform::ml::Model> jointModel,
                std::shared_ptr<platform::ml::Model> fusedModel);

    void resetState();

    // Frames from skipFrames up to min(T, validOutLen) of `encoderOutput` ([1, H, T] Float32);
    // `timeOffset` is not used. Throws RnntDecoderError for a missing output; model errors pass on.
    DecodeResult decodeWithEOU(const platform::ml::MultiArray& encoderOutput, std::int64_t timeOffset,
                               std::int64_t skipFrames, std::optional<std::int64_t> validOutLen);

    std::int32_t lastToken() const { return lastToken_; }
    const platform::ml::MultiArray& hState() const { return hState_; }

    static platform::ml::MultiArray makeZeroState(std::int64_t layers, std::int64_t hiddenSize);
    // The last time step of a [1, H, T] decoder output as Float32 [1, H, 1].
    static platform::ml::MultiArray sliceDecoderStep(const platform::ml::MultiArray& decoderOutput);

private:
    struct Step {
        std::int32_t token;
        platform::ml::MultiArray h, c;
    };
    Step runFusedStep(const platform::ml::MultiArray& encoderStep) const;
    Step runReferenceStep(const platform::ml::MultiArray& encoderStep) const;

    std::shared_ptr<platform::ml::Model> decoderModel_, jointModel_, fusedModel_;
    platform::ml::MultiArray hState_, cState_;
    std::int32_t lastToken_ = blankId;
};

}  // namespace kestrune::asr
