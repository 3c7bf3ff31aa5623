#pragma once
// Transformer building blocks with random fp16 weights for benchmark-sized models written
// with the model builder: projections, layer norm, multi-head attention, encoder layers.
//
//   using namespace test_support::ml;
//   Names n;
//   auto h = layerNorm(f, n, "x", frames, 512);
//   auto y = encoderLayer(f, n, "x", frames, 512, 8, /*seed*/ 100);   // [1, frames, 512]
//
// Every block takes and gives activations of shape [1, length, width]; `Names` numbers the
// results so that blocks can be stacked in one function.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ml/feature_provider.hpp"
#include "test_support/ml/model_builder.hpp"

namespace test_support::ml {

TensorType half(std::vector<int64_t> shape);

struct Names {
    int counter = 0;
    std::string operator()(const std::string& base) { return base + "_" + std::to_string(counter++); }
};

// Multi-head attention of q [1, Lq, d] over k, v [1, Lk, d]; returns [1, Lq, d].
std::string attention(FunctionBuilder& f, Names& n, const std::string& q, const std::string& k, const std::string& v,
                      int64_t lq, int64_t lk, int64_t d, int64_t heads);
// x [1, len, in] times a random [out, in] weight (scaled by 1/sqrt(in)), with a bias when asked.
std::string linear(FunctionBuilder& f, Names& n, const std::string& x, int64_t len, int64_t in, int64_t out,
                   uint32_t seed, bool bias = true);
std::string layerNorm(FunctionBuilder& f, Names& n, const std::string& x, int64_t len, int64_t d);
// Pre-norm self-attention and a 4d GELU feed-forward block, each with its residual.
std::string encoderLayer(FunctionBuilder& f, Names& n, const std::string& x, int64_t len, int64_t d, int64_t heads,
                         uint32_t seed);

// An fp16 array of the shape with random values in [-1, 1).
platform::ml::MultiArray randomHalfArray(std::vector<int64_t> shape, uint32_t seed);

// A decoder step ("Decoder") whose inputs are the token's embedding "x", each layer's
// self-attention cache and the cross-attention keys and values ("cross_k_<l>",
// "cross_v_<l>") of `frames` encoder frames; its outputs are each layer's new key and
// value and the vocabulary's logits (or, without a vocabulary, the last hidden state).
struct DecoderStep {
    std::filesystem::path folder;
    platform::ml::DictionaryFeatureProvider input;  // random values for every input
    double weightBytes = 0;
};
DecoderStep writeDecoderStep(const std::filesystem::path& parent, int layers, int64_t d, int64_t heads, int64_t cache,
                             int64_t frames, int64_t vocabulary = 0);
// The same random inputs for a step writeDecoderStep wrote into `parent` (another process
// may have written it).
DecoderStep decoderStepInputs(const std::filesystem::path& parent, int layers, int64_t d, int64_t cache, int64_t frames);

}  // namespace test_support::ml
