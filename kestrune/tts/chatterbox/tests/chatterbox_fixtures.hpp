// Fixtures of the codec-language-model synthesizer tests: safetensors files, the Chatterbox
// tables, voices and tokenizer descriptions, and tiny models in the real format at the shapes
// the engines use. The token models answer scripted tokens: the first from the prefill, then
// alternating codes from the decode model's position until a stop token.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support/ml/model_builder.hpp"

namespace kestrune::tts::chatterbox_test {

struct FixtureTensor {
    std::string name, dtype;  // "F32", "F16", "I32"
    std::vector<int64_t> shape;
    std::vector<float> values;  // I32 values are written as integers
};

std::string safetensors(const std::vector<FixtureTensor>& tensors);

// The text of the error `action` throws, or "(no error)".
std::string errorText(const std::function<void()>& action);
bool contains(const std::vector<std::string>& lines, const std::string& line);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
FixtureTensor zeros(const std::string& name, std::vector<int64_t> shape, const std::string& dtype = "F16");

// A voice of `condRows` conditioning rows × `width`, `promptTokens` prompt tokens (values 1, 2,
// ...), twice as many prompt frames of 80 bands and an embedding of `embeddingSize` values.
void writeVoice(const std::filesystem::path& path, int64_t condRows, int64_t width, int64_t promptTokens,
                int64_t promptFrames = -1, int64_t embeddingSize = 192);

// Scripted next-token logits of a token model: token k of a run is `stopToken` once k reaches
// `stopAfter`, else `firstCode` + k % 2. The prefill answers token 0; the decode run at
// "cur_len" = `contextLen` + s answers token s + 1. `margin` is the chosen token's logit (the
// rest are 0), `rows` the copies (guidance rows).
struct TokenScript {
    int64_t vocab = 8194;
    int64_t contextLen = 0;
    int64_t stopAfter = 10;
    int64_t stopToken = 6562;
    int64_t firstCode = 100;
    int64_t rows = 2;
    double margin = 40;
};
// Adds ops naming `result` [rows, vocab] fp32 logits for token index `index` (an int32 [1]
// variable) of the script.
void scriptedLogits(test_support::ml::FunctionBuilder& f, const std::string& index, const TokenScript& script,
                    const std::string& result);
// Adds "kv_k" and "kv_v" outputs filled with `value`, of `layers` × `layerShape`.
void filledCaches(test_support::ml::FunctionBuilder& f, int64_t layers, const std::vector<int64_t>& layerShape,
                  const std::string& dtype, double value);
// Declares the "kv_k_<l>"/"kv_v_<l>" fp16 state buffers.
void cacheStates(test_support::ml::FunctionBuilder& f, int64_t layers, const std::vector<int64_t>& layerShape);

// Multilingual token models ("T3-Prefill-T256-M1024-fp16.mlmodelc", "T3-Decode-…").
void writeChatterboxTokenModels(const std::filesystem::path& folder, const TokenScript& script);
// Flow (mel = 0.5·z + band·1000 + frame over 80 × 2N) and vocoder (each frame of mel band 0
// held for 480 samples, plus 0.01 × noise of harmonic 0) of token bucket N.
void writeFlowModel(const std::filesystem::path& folder, const std::string& name, int64_t tokenBucket);
void writeVocoderModel(const std::filesystem::path& folder, const std::string& name, int64_t tokenBucket);

// The multilingual tables at their minimum sizes, every value 0 except `textEmb` row r value 0 = r.
void writeChatterboxTables(const std::filesystem::path& path, int64_t textRows = 2454);
// A grapheme tokenizer with "[en]", "[SPACE]", "h", "i", "hi" (merge "h i") and ".".
void writeGraphemeTokenizer(const std::filesystem::path& path);

// A complete multilingual repository folder: models, tables, default voice, tokenizer.
void writeChatterboxRepository(const std::filesystem::path& repoDir, const TokenScript& script,
                               int64_t promptTokens = 30);

// Nano token models ("T3Nano-Prefill-T512-M1536-fp16.mlmodelc", "T3Nano-Decode-…").
void writeNanoTokenModels(const std::filesystem::path& folder, const TokenScript& script);
// The Nano tables: `textRows` × `width` text rows and 6563 × `width` speech rows, all 0.
void writeNanoTables(const std::filesystem::path& path, int64_t textRows = 50276, int64_t width = 768);
// A byte-level vocabulary of the 256 byte characters (ids 0 … 255) and "Hi" (256), the merge
// "H i" after a comment line, and the added token "<|endoftext|>" (50256).
void writeNanoTokenizer(const std::filesystem::path& tokenizerFolder);
// A complete Nano repository of the standard capacity (and the extended models when asked).
void writeNanoRepository(const std::filesystem::path& repoDir, const TokenScript& script, bool extended = false,
                         int64_t promptTokens = 30);

}  // namespace kestrune::tts::chatterbox_test
