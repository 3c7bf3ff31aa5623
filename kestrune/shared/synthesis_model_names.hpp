// File names of the speech-synthesis model families. Included by model_names.hpp.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/model_options.hpp"
#include "kestrune/shared/name_set.hpp"

namespace kestrune::ModelNames {

namespace G2P {
inline constexpr std::string_view encoder = "G2PEncoder", decoder = "G2PDecoder", vocabulary = "g2p_vocab";
inline constexpr std::string_view encoderFile = "G2PEncoder.mlmodelc", decoderFile = "G2PDecoder.mlmodelc",
                                  vocabularyFile = "g2p_vocab.json";
const NameSet& requiredModels();
}  // namespace G2P

namespace MultilingualG2P {
inline constexpr std::string_view encoder = "MultilingualG2PEncoder", decoder = "MultilingualG2PDecoder";
inline constexpr std::string_view encoderFile = "MultilingualG2PEncoder.mlmodelc",
                                  decoderFile = "MultilingualG2PDecoder.mlmodelc";
const NameSet& requiredModels();
}  // namespace MultilingualG2P

namespace KokoroAne {
inline constexpr std::string_view albert = "KokoroAlbert.mlmodelc", postAlbert = "KokoroPostAlbert.mlmodelc",
                                  alignment = "KokoroAlignment.mlmodelc", prosody = "KokoroProsody_v2.mlmodelc",
                                  noise = "KokoroNoise_v2.mlmodelc", vocoder = "KokoroVocoder.mlmodelc",
                                  tail = "KokoroTail_v2.mlmodelc";
inline constexpr std::string_view vocab = "vocab.json", defaultVoiceFile = "af_heart.bin",
                                  defaultVoiceFileZh = "voices/zf_001.bin", defaultVoiceFileJa = "voices/jf_alpha.bin",
                                  g2pwModelZh = "g2pw/g2pw.mlmodelc";
const NameSet& requiredCoreMLModels();
NameSet requiredModels();
NameSet requiredModelsZh();
NameSet requiredModelsJa();
}  // namespace KokoroAne

namespace PocketTTS {
inline constexpr std::string_view condStep = "cond_step", condPrefill = "cond_prefill", flowlmStep = "flowlm_step",
                                  flowlmStepV2 = "flowlm_stepv2", flowDecoder = "flow_decoder",
                                  flowDecoderFused = "flow_decoder_fused", flowlmStepAne = "flowlm_step_ane",
                                  condPrefillAne = "cond_prefill_ane", pocketState = "pocket_state",
                                  mimiDecoder = "mimi_decoder", mimiEncoder = "mimi_encoderv2",
                                  mimiEncoderV3 = "mimi_encoderv3";
inline constexpr std::string_view condStepFile = "cond_step.mlmodelc", condPrefillFile = "cond_prefill.mlmodelc",
                                  flowlmStepFile = "flowlm_step.mlmodelc", flowlmStepV2File = "flowlm_stepv2.mlmodelc",
                                  flowDecoderFile = "flow_decoder.mlmodelc",
                                  flowDecoderFusedFile = "flow_decoder_fused.mlmodelc",
                                  flowlmStepAneFile = "flowlm_step_ane.mlmodelc",
                                  condPrefillAneFile = "cond_prefill_ane.mlmodelc",
                                  pocketStateFile = "pocket_state.mlmodelc", mimiDecoderFile = "mimi_decoder.mlmodelc",
                                  mimiEncoderFile = "mimi_encoderv2.mlmodelc",
                                  mimiEncoderV3File = "mimi_encoderv3.mlmodelc";
inline constexpr std::string_view constantsBinDir = "constants_bin", speakerProjWeightFile = "speaker_proj_weight.bin",
                                  encoderRecoverPinvFile = "encoder_recover_pinv.bin";
// Function names inside the stateful model.
namespace StateFunction {
inline constexpr std::string_view writeState = "write_state", prefill = "prefill", generate = "generate";
}
std::string_view flowlmStepFileFor(PocketTtsPrecision precision);
const NameSet& requiredModels();
NameSet requiredModels(PocketTtsPrecision precision);
NameSet requiredModels(PocketTtsPrecision precision, PocketTtsModelPlacement placement);
}  // namespace PocketTTS

namespace StyleTTS2 {
inline constexpr std::string_view textEncoder = "text_encoder_fp16", bert = "bert_fp16",
                                  refEncoder = "ref_encoder_fp16", fusedDiffusionSampler = "fused_diffusion_sampler_fp16",
                                  durationPredictor = "duration_predictor_fp16",
                                  fusedF0nHarSource = "fused_f0n_har_source", decoderPre = "decoder_pre_fp16",
                                  decoderUpsample = "decoder_upsample_fp16";
inline constexpr std::string_view textEncoderFile = "text_encoder_fp16.mlmodelc", bertFile = "bert_fp16.mlmodelc",
                                  refEncoderFile = "ref_encoder_fp16.mlmodelc",
                                  fusedDiffusionSamplerFile = "fused_diffusion_sampler_fp16.mlmodelc",
                                  durationPredictorFile = "duration_predictor_fp16.mlmodelc",
                                  fusedF0nHarSourceFile = "fused_f0n_har_source.mlmodelc",
                                  decoderPreFile = "decoder_pre_fp16.mlmodelc",
                                  decoderUpsampleFile = "decoder_upsample_fp16.mlmodelc";
inline constexpr std::string_view bertT64File = "bert_fp16_t64.mlmodelc", bertT128File = "bert_fp16_t128.mlmodelc",
                                  bertT256File = "bert_fp16_t256.mlmodelc",
                                  fusedDiffusionSamplerT64File = "fused_diffusion_sampler_fp16_t64.mlmodelc",
                                  fusedDiffusionSamplerT128File = "fused_diffusion_sampler_fp16_t128.mlmodelc",
                                  fusedDiffusionSamplerT256File = "fused_diffusion_sampler_fp16_t256.mlmodelc";
const NameSet& requiredModels();
const NameSet& allModels();
// The two bucket files of a text-length bucket (64, 128 or 256); empty for any other number.
NameSet bucketModels(int t);
}  // namespace StyleTTS2

namespace Supertonic3 {
inline constexpr std::string_view textEncoder = "TextEncoder", durationPredictor = "DurationPredictor",
                                  vectorEstimator = "VectorEstimator", vocoder = "Vocoder";
inline constexpr std::string_view textEncoderFile = "TextEncoder.mlmodelc",
                                  durationPredictorFile = "DurationPredictor.mlmodelc",
                                  vectorEstimatorFile = "VectorEstimator.mlmodelc", vocoderFile = "Vocoder.mlmodelc",
                                  configFile = "tts.json", unicodeIndexerFile = "unicode_indexer.json",
                                  variantsSubdir = "VectorEstimatorVariants";
inline constexpr std::array<int, 3> aneBuckets = {128, 256, 512};
std::string vectorEstimatorName(const std::optional<std::string>& precisionSuffix, std::optional<int> bucket);
std::string vectorEstimatorFileFor(const std::optional<std::string>& precisionSuffix, std::optional<int> bucket);
const NameSet& requiredModels();
const NameSet& sharedModelFiles();
const NameSet& companionFiles();
const NameSet& requiredFiles();
NameSet requiredFiles(const std::optional<std::string>& veVariant);
}  // namespace Supertonic3

namespace Vavazuz {
inline constexpr std::string_view encoderFile = "encoder.mlmodelc";
std::string synthesizerFile(int frames);
const NameSet& requiredModels();
}  // namespace Vavazuz

namespace LuxTts {
inline constexpr std::string_view gpuVariant = "gpu", aneVariant = "ane";
inline constexpr std::string_view tokensFile = "tokens.txt", configFile = "config.json",
                                  vocoder282File = "vocoder/Vocoder282.mlmodelc",
                                  vocoder555File = "vocoder/Vocoder555.mlmodelc";
// "gpu" or "ane" from "KESTRUNE_LUXTTS_VARIANT" (trimmed, lower-cased), read on every call.
std::optional<std::string> variantOverride();
std::string defaultVariant();
std::string textEncoderFile(std::string_view variant);
std::string fmDecoderFile(std::string_view variant);
// A given variant is used as it stands; without one the environment override or "gpu" decides.
NameSet requiredFiles(const std::optional<std::string>& variant);
}  // namespace LuxTts

namespace NeuTts {
inline constexpr std::string_view prefillFile = "LM-Prefill-T768-M2048-fp16.mlmodelc",
                                  decodeFile = "LM-Decode-M2048-fp16-stateful.mlmodelc",
                                  codecFile = "NeuCodec-Decoder-fp16.mlmodelc", tokenizerFile = "tokenizer.json";
const NameSet& requiredModels();
}  // namespace NeuTts

namespace Chatterbox {
inline constexpr std::string_view prefillFile = "T3-Prefill-T256-M1024-fp16.mlmodelc",
                                  decodeFile = "T3-Decode-M1024-fp16-stateful.mlmodelc",
                                  flowFile = "Flow-N500-fp16.mlmodelc", vocoderFile = "HiFT-T1000-fp16.mlmodelc",
                                  tablesFile = "tables/tables.safetensors",
                                  defaultVoiceFile = "tables/voice-default.safetensors",
                                  tokenizerFile = "tokenizer/grapheme_mtl_merged_expanded_v1.json";
const NameSet& requiredModels();
const std::vector<std::string>& auxFiles();
}  // namespace Chatterbox

namespace ChatterboxNano {
inline constexpr std::string_view prefillFile = "T3Nano-Prefill-T512-M1536-fp16.mlmodelc",
                                  decodeFile = "T3Nano-Decode-M1536-fp16-stateful.mlmodelc",
                                  flowFile = "FlowMean-N500-fp16.mlmodelc", vocoderFile = "HiFT-T1000-fp16.mlmodelc",
                                  flowFileExtended = "FlowMean-N1000-fp16.mlmodelc",
                                  vocoderFileExtended = "HiFT-T2000-fp16.mlmodelc",
                                  tablesFile = "tables/tables.safetensors",
                                  defaultVoiceFile = "tables/voice-default.safetensors",
                                  vocabFile = "tokenizer/vocab.json", mergesFile = "tokenizer/merges.txt",
                                  addedTokensFile = "tokenizer/added_tokens.json";
const NameSet& requiredModels();
NameSet requiredModels(ChatterboxNanoOutputCapacity capacity);
const std::vector<std::string>& auxFiles();
}  // namespace ChatterboxNano

}  // namespace kestrune::ModelNames
