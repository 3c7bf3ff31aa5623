// The key-value cache of the aneState placement, kept inside the state of the stateful model
// whose functions "prefill" (blocks of conditioning tokens) and "generate" (one frame) share
// it: per layer the fp16 buffers k_cache<i> and v_cache<i> of 512 positions x 1024 values.
// The engine keeps the cache position and can park the whole cache as a snapshot of raw
// half-precision patterns and put it back before each chunk.
//
//   PocketTtsStateEngine engine(store.stateModels(), 6);
//   engine.resetToZero();
//   engine.prefill(voiceTokens, tokenCount);
//   auto voice = engine.captureSnapshot();
//   engine.reset(voice);
//   auto frame = engine.generateFrame(bos, noise);
//
// A serial object: one operation at a time.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kestrune/tts/pocket_tts/assets/pocket_tts_voice_data.hpp"
#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_model_store.hpp"
#include "platform/ml/state.hpp"

namespace kestrune::tts {

class PocketTtsStateEngine {
public:
    struct Fp16Snapshot {
        std::vector<std::vector<uint16_t>> kBuffers;  // per layer, logical element order
        std::vector<std::vector<uint16_t>> vBuffers;
        float position = 0;
    };

    class StateError : public std::exception {
    public:
        enum class Kind { stateBufferMismatch, unsupportedStateLayout, missingOutput };
        static StateError stateBufferMismatch(std::string name, int64_t expected, int64_t actual);
        static StateError unsupportedStateLayout(std::string name);
        static StateError missingOutput(std::string name);
        Kind kind() const { return kind_; }
        const std::string& name() const { return name_; }
        int64_t expected() const { return expected_; }
        int64_t actual() const { return actual_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        StateError(Kind kind, std::string name, int64_t expected, int64_t actual, std::string description)
            : kind_(kind), name_(std::move(name)), expected_(expected), actual_(actual), description_(std::move(description)) {}
        Kind kind_;
        std::string name_;
        int64_t expected_, actual_;
        std::string description_;
    };

    struct Frame {
        std::vector<float> latent;  // 32 values
        float eosLogit = 0;
    };

    static constexpr int64_t bufferValues = 512 * 1024;

    // The state comes from the "generate" function.
    PocketTtsStateEngine(PocketTtsStateModels models, int64_t layers);
    // With a state of the caller's (buffers of any layout).
    PocketTtsStateEngine(PocketTtsStateModels models, int64_t layers, std::unique_ptr<platform::ml::State> state);

    float position() const;
    int64_t layers() const { return layers_; }

    void reset(const Fp16Snapshot& snapshot);
    void resetToZero();
    Fp16Snapshot captureSnapshot() const;
    // tokenCount vectors of 1024 floats laid end to end, in blocks of 256.
    void prefill(const std::vector<float>& flatConditioning, int64_t tokenCount);
    Frame generateFrame(const std::vector<float>& sequence, const std::vector<float>& noise);

    // A voice file's cache as a snapshot, without running a model.
    static Fp16Snapshot fp16Snapshot(const PocketTtsVoiceCacheSnapshot& voice, int64_t layers);

private:
    void writeStateBuffer(const std::vector<uint16_t>& values, const std::string& name);
    std::vector<uint16_t> readStateBuffer(const std::string& name) const;
    static void validateBuffer(const platform::ml::MultiArray& buffer, const std::string& name, int64_t expectedCount);
    static bool isContiguous(const std::vector<int64_t>& shape, const std::vector<int64_t>& strides);
    static std::vector<float> readFloats(const platform::ml::MultiArray& array, int64_t count);

    PocketTtsStateModels models_;
    std::unique_ptr<platform::ml::State> mlState_;
    const int64_t layers_;
    float position_ = 0;
    mutable std::recursive_mutex lock_;
};

}  // namespace kestrune::tts
