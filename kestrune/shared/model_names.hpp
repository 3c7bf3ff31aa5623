// File names inside model repository folders, and the sets that must be present before a model
// set counts as downloaded. A name containing "/" is relative to the repository folder.
//
//   auto required = kestrune::ModelNames::getRequiredModelNames(kestrune::Repo::parakeetV3, "int4");
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/model_options.hpp"
#include "kestrune/shared/name_set.hpp"
#include "kestrune/shared/repo.hpp"

namespace kestrune {

namespace ModelNames {

// The required set of a repository; a variant text picks a precision, bucket or bundle where the
// repository has several. Returns a fresh value that callers may extend.
NameSet getRequiredModelNames(Repo repo, const std::optional<std::string>& variant = std::nullopt);

namespace ASR {
inline constexpr std::string_view preprocessor = "Preprocessor", encoder = "Encoder", decoder = "Decoder",
                                  joint = "JointDecision", ctcHead = "CtcHead";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc", encoderFile = "Encoder.mlmodelc",
                                  decoderFile = "Decoder.mlmodelc", jointFile = "JointDecision.mlmodelc",
                                  jointV3File = "JointDecisionv3.mlmodelc", encoderV2File = "Encoder_v2.mlmodelc",
                                  encoderInt4File = "EncoderInt4.mlmodelc", ctcHeadFile = "CtcHead.mlmodelc",
                                  vocabularyFile = "parakeet_vocab.json";
const NameSet& requiredModels();
const NameSet& requiredModelsFused();
NameSet requiredModelsV3(ParakeetEncoderPrecision precision);
}  // namespace ASR

namespace TDTJa {
inline constexpr std::string_view preprocessor = "Preprocessor", encoder = "Encoder", decoder = "Decoderv2",
                                  joint = "Jointerv2";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc", encoderFile = "Encoder.mlmodelc",
                                  decoderFile = "Decoderv2.mlmodelc", jointFile = "Jointerv2.mlmodelc",
                                  vocabularyFile = "vocab.json";
const NameSet& requiredModels();
}  // namespace TDTJa

namespace CTC {
inline constexpr std::string_view melSpectrogram = "MelSpectrogram", audioEncoder = "AudioEncoder";
inline constexpr std::string_view melSpectrogramPath = "MelSpectrogram.mlmodelc",
                                  audioEncoderPath = "AudioEncoder.mlmodelc", vocabularyPath = "vocab.json";
const NameSet& requiredModels();
}  // namespace CTC

namespace ParakeetEOU {
inline constexpr std::string_view encoder = "streaming_encoder", decoder = "decoder", joint = "joint_decision",
                                  vocab = "vocab.json";
inline constexpr std::string_view encoderFile = "streaming_encoder.mlmodelc", decoderFile = "decoder.mlmodelc",
                                  jointFile = "joint_decision.mlmodelc";
const NameSet& requiredModels();
}  // namespace ParakeetEOU

namespace ParakeetUnified {
inline constexpr std::string_view decoderFile = "parakeet_unified_decoder.mlmodelc",
                                  jointDecisionFile = "parakeet_unified_joint_decision_single_step.mlmodelc",
                                  vocab = "vocab.json", metadata = "metadata.json",
                                  streamingEncoderInt8File = "parakeet_unified_encoder_streaming_70_13_13_int8.mlmodelc",
                                  streamingEncoderFp16File = "parakeet_unified_encoder_streaming_70_13_13.mlmodelc",
                                  offlineEncoderInt8File = "parakeet_unified_encoder_int8.mlmodelc",
                                  offlineEncoderFp16File = "parakeet_unified_encoder.mlmodelc";
std::string streamingEncoderFile(UnifiedEncoderPrecision precision, std::string_view contextSuffix);
std::string offlineEncoderFile(UnifiedEncoderPrecision precision);
NameSet requiredModels(const std::optional<std::string>& variant);
}  // namespace ParakeetUnified

namespace NemotronStreaming {
inline constexpr std::string_view preprocessor = "preprocessor", encoder = "encoder", decoder = "decoder",
                                  joint = "joint";
inline constexpr std::string_view preprocessorFile = "preprocessor.mlmodelc", encoderFile = "encoder.mlmodelc",
                                  encoderInt8File = "encoder/encoder_int8.mlmodelc", decoderFile = "decoder.mlmodelc",
                                  jointFile = "joint.mlmodelc", decoderJointFile = "decoder_joint.mlmodelc",
                                  tokenizer = "tokenizer.json", metadata = "metadata.json";
const NameSet& requiredModels();
}  // namespace NemotronStreaming

namespace NemotronMultilingualStreaming {
inline constexpr std::string_view preprocessor = "preprocessor", encoder = "encoder", decoder = "decoder",
                                  joint = "joint";
inline constexpr std::string_view preprocessorFile = "preprocessor.mlmodelc", encoderFile = "encoder.mlmodelc",
                                  decoderFile = "decoder.mlmodelc", jointFile = "joint.mlmodelc";
inline constexpr std::string_view preprocessorPackage = "preprocessor.mlpackage",
                                  encoderPackage = "encoder.mlpackage", decoderPackage = "decoder.mlpackage",
                                  jointPackage = "joint.mlpackage";
inline constexpr std::string_view tokenizer = "tokenizer.json", metadata = "metadata.json";
}  // namespace NemotronMultilingualStreaming

namespace Canary {
inline constexpr std::string_view preprocessor = "Preprocessor", encoder = "Encoder", encoderInt4 = "EncoderInt4",
                                  encoderInt8 = "EncoderInt8", decoder = "Decoder", decoderInt4 = "DecoderInt4",
                                  decoderInt8 = "DecoderInt8", projection = "Projection";
inline constexpr std::string_view preprocessorFile = "Preprocessor.mlmodelc", projectionFile = "Projection.mlmodelc",
                                  vocabularyFile = "vocab.json";
NameSet requiredModels(CanaryPrecision precision);
}  // namespace Canary

namespace CohereTranscribe {
inline constexpr std::string_view encoder = "cohere_encoder", decoderCacheExternal = "cohere_decoder_cache_external",
                                  decoderCacheExternalV2 = "cohere_decoder_cache_external_v2";
inline constexpr std::string_view encoderCompiledFile = "cohere_encoder.mlmodelc",
                                  decoderCacheExternalCompiledFile = "cohere_decoder_cache_external.mlmodelc",
                                  decoderCacheExternalV2CompiledFile = "cohere_decoder_cache_external_v2.mlmodelc",
                                  vocab = "vocab.json";
const NameSet& requiredModels();
const NameSet& requiredModelsLegacy();
}  // namespace CohereTranscribe

namespace ParaformerZh {
inline constexpr std::string_view preprocessor = "ParaformerPreprocessor", encoder = "ParaformerEncoder",
                                  encoderInt8 = "ParaformerEncoder_int8", cifAlphas = "ParaformerCifAlphas",
                                  decoder = "ParaformerDecoder", decoderInt8 = "ParaformerDecoder_int8";
inline constexpr std::string_view preprocessorFile = "ParaformerPreprocessor.mlmodelc",
                                  encoderFile = "ParaformerEncoder.mlmodelc",
                                  encoderInt8File = "ParaformerEncoder_int8.mlmodelc",
                                  cifAlphasFile = "ParaformerCifAlphas.mlmodelc",
                                  decoderFile = "ParaformerDecoder.mlmodelc",
                                  decoderInt8File = "ParaformerDecoder_int8.mlmodelc", vocabularyFile = "vocab.json";
const NameSet& requiredModels();
}  // namespace ParaformerZh

namespace SenseVoice {
inline constexpr std::string_view preprocessor = "SenseVoicePreprocessor", encoder = "SenseVoiceSmall",
                                  encoderInt8 = "SenseVoiceSmall_int8", encoderFp32 = "SenseVoiceSmall_fp32";
inline constexpr std::string_view preprocessorFile = "SenseVoicePreprocessor.mlmodelc",
                                  encoderFile = "SenseVoiceSmall.mlmodelc",
                                  encoderInt8File = "SenseVoiceSmall_int8.mlmodelc",
                                  encoderFp32File = "SenseVoiceSmall_fp32.mlmodelc", vocabularyFile = "vocab.json";
const NameSet& requiredModels();
NameSet requiredModels(const std::optional<std::string>& precision);
}  // namespace SenseVoice

namespace Diarizer {
inline constexpr std::string_view segmentation = "pyannote_segmentation", embedding = "wespeaker_v2";
inline constexpr std::string_view segmentationFile = "pyannote_segmentation.mlmodelc",
                                  embeddingFile = "wespeaker_v2.mlmodelc";
const NameSet& requiredModels();
}  // namespace Diarizer

namespace OfflineDiarizer {
inline constexpr std::string_view segmentation = "Segmentation", fbank = "FBank", embedding = "Embedding",
                                  pldaRho = "PldaRho";
inline constexpr std::string_view segmentationFile = "Segmentation.mlmodelc", segmentationPath = segmentationFile,
                                  fbankFile = "FBank.mlmodelc", fbankPath = fbankFile,
                                  embeddingFile = "Embedding.mlmodelc", embeddingPath = embeddingFile,
                                  pldaRhoFile = "PldaRho.mlmodelc", pldaRhoPath = pldaRhoFile,
                                  pldaParameters = "plda-parameters.json";
const NameSet& requiredModels();
}  // namespace OfflineDiarizer

namespace Nemotron3 {
inline constexpr std::string_view silenceEmbeddingFile = "learnable_sil_emb.bin",
                                  preEncodeProjectionFile = "pre_encode_proj_t.bin",
                                  weightsVersion = "ga-2026-09-23",
                                  weightsVersionFile = ".kestrune-nemotron3-weights";
const NameSet& requiredAssets();
}  // namespace Nemotron3

namespace VAD {
inline constexpr std::string_view sileroVad = "silero-vad-unified-256ms-v6.2.1",
                                  sileroVadFile = "silero-vad-unified-256ms-v6.2.1.mlmodelc";
const NameSet& requiredModels();
}  // namespace VAD

namespace FsmnVad {
inline constexpr std::string_view preprocessor = "FsmnVadPreprocessor", scorer = "FsmnVad";
inline constexpr std::string_view preprocessorFile = "FsmnVadPreprocessor.mlmodelc", scorerFile = "FsmnVad.mlmodelc";
const NameSet& requiredModels();
}  // namespace FsmnVad

namespace CampPlus {
inline constexpr std::string_view preprocessor = "CamPlusPreprocessor", model = "CamPlusPlus";
inline constexpr std::string_view preprocessorFile = "CamPlusPreprocessor.mlmodelc", modelFile = "CamPlusPlus.mlmodelc";
const NameSet& requiredModels();
}  // namespace CampPlus

namespace LocalVQE {
std::string modelFile(LocalVqeVariant variant, LocalVqeChunk chunk);
std::string variantKey(LocalVqeVariant variant, LocalVqeChunk chunk);
NameSet allModels();
NameSet requiredModels(const std::optional<std::string>& variant);
}  // namespace LocalVQE

namespace CuaS1Forms {
inline constexpr std::string_view model = "cua_s1_forms_fp16_options32",
                                  modelFile = "cua_s1_forms_fp16_options32.mlmodelc";
const NameSet& requiredModels();
}  // namespace CuaS1Forms

namespace Sortformer {
enum class ModelPrecision { fp16, palettized };
std::string_view rawValue(ModelPrecision precision);     // "fp16", "palettized"
std::string_view subdirectory(ModelPrecision precision);  // "v3/fp16", "v3/palettized"

enum class Variant { fastV2, fastV2_1, balancedV2, balancedV2_1, highContextV2, highContextV2_1, efficientV2_1 };
inline constexpr std::array<Variant, 7> allVariants = {Variant::fastV2,        Variant::fastV2_1,
                                                       Variant::balancedV2,    Variant::balancedV2_1,
                                                       Variant::highContextV2, Variant::highContextV2_1,
                                                       Variant::efficientV2_1};
std::string_view name(Variant variant);
std::string fileName(Variant variant, ModelPrecision precision = ModelPrecision::fp16);

std::string bundle(Variant variant, ModelPrecision precision = ModelPrecision::fp16);

inline constexpr std::string_view modelsSubdirectory = "v3/fp16";
inline constexpr Variant defaultVariant = Variant::fastV2_1;
inline constexpr std::string_view defaultBundle = "v3/fp16/Sortformer_v2.1.mlmodelc";
inline constexpr std::string_view offlineModelName = "SortformerOffline_v2.1";
std::string offlineBundle(ModelPrecision precision);
NameSet requiredModels();
}  // namespace Sortformer

namespace LSEEND {
enum class Variant { ami, callhome, dihard2, dihard3 };
inline constexpr std::array<Variant, 4> allVariants = {Variant::ami, Variant::callhome, Variant::dihard2,
                                                       Variant::dihard3};
std::string_view name(Variant variant);  // also its description
Repo repo(Variant variant);

enum class StepSize { step100ms = 1, step200ms, step300ms, step400ms, step500ms };
inline constexpr std::array<StepSize, 5> allStepSizes = {StepSize::step100ms, StepSize::step200ms, StepSize::step300ms,
                                                         StepSize::step400ms, StepSize::step500ms};
// Nothing for any number outside 1...5 (the step in units of 100 ms).
std::optional<StepSize> stepSize(int rawValue);
std::string description(StepSize step);  // "100ms" ... "500ms"

std::string name(Variant variant, StepSize step);
std::string fileName(Variant variant, StepSize step);

inline constexpr Variant defaultVariant = Variant::dihard3;
inline constexpr StepSize defaultStep = StepSize::step100ms;
std::vector<std::string> bundle(Variant variant, StepSize step);
std::vector<std::string> defaultBundle();
NameSet requiredModels();
}  // namespace LSEEND

}  // namespace ModelNames
}  // namespace kestrune

#include "kestrune/shared/synthesis_model_names.hpp"
