// Tiny PocketTTS transformer models in the real model format, with the
// names and shapes the engine expects and behaviour a test can see.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrune::tts::tiny_pocket_tts {

// Block conditioning ("cond_prefill"): each cache output is the cache plus the
// sum of the fed block, each position output the position plus "valid_len".
std::filesystem::path writeCondPrefill(const std::filesystem::path& dir, int64_t layers);
// One-token conditioning: the same with one token, positions advance by 1.
std::filesystem::path writeCondStep(const std::filesystem::path& dir, int64_t layers);
// Flow-LM step: the transformer output is the sequence repeated 32 times, the
// end-of-speech logit the sequence's first value; caches pass through,
// positions advance by 1. The neural-engine form has split key and value
// caches and the fixed output names, and takes no "bos_emb".
std::filesystem::path writeFlowLMStep(const std::filesystem::path& dir, int64_t layers, bool neuralEngineForm = false);
// The same, with an end-of-speech logit of position0 - eosPosition - 3.5: the first step
// whose position input is `eosPosition` is the end of speech.
std::filesystem::path writeFlowLMStepEndingAt(const std::filesystem::path& dir, int64_t layers, int64_t eosPosition,
                                              bool neuralEngineForm = false);
// Fused flow decoder: latent_final = 2 * latent_init (the noise alone, so never NaN).
std::filesystem::path writeFlowDecoder(const std::filesystem::path& dir);
// Mimi decoder: the audio is the latent repeated 60 times; one state tensor counts frames.
std::filesystem::path writeMimiDecoder(const std::filesystem::path& dir);
// Mimi encoder: "conditioning" [1, 125, 1024] holds the first 128,000 input samples in order.
std::filesystem::path writeMimiEncoder(const std::filesystem::path& dir);

// The stateful model of the aneState placement ("PocketState"): functions "prefill" and
// "generate" sharing the fp16 state buffers k_cache<i> and v_cache<i> [1, 512, 16, 64].
// "prefill" adds 1 to element 0 of k_cache0 and, when asked, outputs "new_position" =
// position + valid_len + 1 (one more than the block, so a test sees which was used); "generate" outputs latent_final = 2 * latent_init and, when asked,
// "is_eos" = position - eosPosition - 3.5 (never above -4 without an eosPosition).
struct StateModelOptions {
    bool newPosition = false;
    bool isEos = true;
    std::optional<int64_t> eosPosition{};
};
std::filesystem::path writePocketState(const std::filesystem::path& dir, int64_t layers, const StateModelOptions& options = {});

// A voice file: a key-value-cache snapshot of `positions` positions per layer, offset
// `positions`, every cache value 0.25.
std::string voiceSafetensors(int64_t layers, int64_t positions);

struct PackOptions {
    int64_t layers = 6;
    std::optional<int64_t> eosPosition{};  // none: the end of speech never comes
    bool neuralEngineFiles = false;      // the "_ane" models instead of the gpu ones
    std::string flowlmFile = "flowlm_step.mlmodelc";
    int64_t voicePositions = 4;          // of "alba"
    bool bosBeforeVoice = true;
    std::optional<StateModelOptions> stateModel{};  // the aneState pack: pocket_state and the Mimi decoder only
    float mimiGain = 1.0f;  // the Mimi decoder's audio times this
};
// A language pack: the four models of the placement and constants_bin with bos_emb.bin,
// text_embed_table.bin (96 rows), a one-piece-per-character tokenizer.model,
// bos_before_voice.bin and the voice "alba".
void writePack(const std::filesystem::path& dir, const PackOptions& options = {});

}  // namespace kestrune::tts::tiny_pocket_tts
