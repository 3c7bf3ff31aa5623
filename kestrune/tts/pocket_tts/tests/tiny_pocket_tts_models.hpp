// Tiny PocketTTS transformer models in the real model format, with the
// names and shapes the engine expects and behaviour a test can see.
#pragma once

#include <cstdint>
#include <filesystem>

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

}  // namespace kestrune::tts::tiny_pocket_tts
