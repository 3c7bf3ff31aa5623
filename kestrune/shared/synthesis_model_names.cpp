#include "kestrune/shared/synthesis_model_names.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/unicode/whitespace.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::ModelNames {

namespace G2P {
const NameSet& requiredModels() {
    static const NameSet set = names({encoderFile, decoderFile, vocabularyFile});
    return set;
}
}  // namespace G2P

namespace MultilingualG2P {
const NameSet& requiredModels() {
    static const NameSet set = names({encoderFile, decoderFile});
    return set;
}
}  // namespace MultilingualG2P

namespace KokoroAne {
const NameSet& requiredCoreMLModels() {
    static const NameSet set = names({albert, postAlbert, alignment, prosody, noise, vocoder, tail});
    return set;
}
NameSet requiredModels() { return unite(requiredCoreMLModels(), {vocab, defaultVoiceFile}); }
NameSet requiredModelsZh() { return unite(requiredCoreMLModels(), {vocab, defaultVoiceFileZh, g2pwModelZh}); }
NameSet requiredModelsJa() { return unite(requiredCoreMLModels(), {vocab, defaultVoiceFileJa}); }
}  // namespace KokoroAne

namespace PocketTTS {
std::string_view flowlmStepFileFor(PocketTtsPrecision precision) {
    return precision == PocketTtsPrecision::fp16 ? flowlmStepFile : flowlmStepV2File;
}
const NameSet& requiredModels() {
    static const NameSet set = requiredModels(PocketTtsPrecision::fp16);
    return set;
}
NameSet requiredModels(PocketTtsPrecision precision) {
    return requiredModels(precision, PocketTtsModelPlacement::gpu);
}
NameSet requiredModels(PocketTtsPrecision precision, PocketTtsModelPlacement placement) {
    switch (placement) {
    case PocketTtsModelPlacement::gpu:
        return names({condPrefillFile, flowlmStepFileFor(precision), flowDecoderFusedFile, mimiDecoderFile,
                      constantsBinDir});
    case PocketTtsModelPlacement::ane:
        return names({condPrefillAneFile, flowlmStepAneFile, flowDecoderFusedFile, mimiDecoderFile, constantsBinDir});
    case PocketTtsModelPlacement::aneState: return names({pocketStateFile, mimiDecoderFile, constantsBinDir});
    }
    return {};
}
}  // namespace PocketTTS

namespace StyleTTS2 {
const NameSet& requiredModels() {
    static const NameSet set = names({textEncoderFile, bertFile, refEncoderFile, fusedDiffusionSamplerFile,
                                      durationPredictorFile, fusedF0nHarSourceFile, decoderPreFile,
                                      decoderUpsampleFile});
    return set;
}
const NameSet& allModels() {
    static const NameSet set =
        unite(requiredModels(), {bertT64File, bertT128File, bertT256File, fusedDiffusionSamplerT64File,
                                 fusedDiffusionSamplerT128File, fusedDiffusionSamplerT256File});
    return set;
}
NameSet bucketModels(int t) {
    switch (t) {
    case 64: return names({bertT64File, fusedDiffusionSamplerT64File});
    case 128: return names({bertT128File, fusedDiffusionSamplerT128File});
    case 256: return names({bertT256File, fusedDiffusionSamplerT256File});
    default: return {};
    }
}
}  // namespace StyleTTS2

namespace Supertonic3 {
std::string vectorEstimatorName(const std::optional<std::string>& precisionSuffix, std::optional<int> bucket) {
    std::string name(vectorEstimator);
    if (bucket) name += "_L" + std::to_string(*bucket);
    if (precisionSuffix) name += "_" + *precisionSuffix;
    return name;
}
std::string vectorEstimatorFileFor(const std::optional<std::string>& precisionSuffix, std::optional<int> bucket) {
    return std::string(variantsSubdir) + "/" + vectorEstimatorName(precisionSuffix, bucket) + ".mlmodelc";
}
const NameSet& requiredModels() {
    static const NameSet set = names({textEncoderFile, durationPredictorFile, vectorEstimatorFile, vocoderFile});
    return set;
}
const NameSet& sharedModelFiles() {
    static const NameSet set = names({textEncoderFile, durationPredictorFile, vocoderFile});
    return set;
}
const NameSet& companionFiles() {
    static const NameSet set = names({configFile, unicodeIndexerFile});
    return set;
}
const NameSet& requiredFiles() {
    static const NameSet set = unite(requiredModels(), {configFile, unicodeIndexerFile});
    return set;
}
NameSet requiredFiles(const std::optional<std::string>& veVariant) {
    NameSet set = sharedModelFiles();
    set.insert(companionFiles().begin(), companionFiles().end());
    if (veVariant && veVariant->starts_with("dyn-")) {
        set.insert(vectorEstimatorFileFor(veVariant->substr(4), std::nullopt));
    } else if (veVariant && veVariant->starts_with("ane-")) {
        for (int bucket : aneBuckets) set.insert(vectorEstimatorFileFor(veVariant->substr(4), bucket));
    } else {
        set.emplace(vectorEstimatorFile);
    }
    return set;
}
}  // namespace Supertonic3

namespace Vavazuz {
std::string synthesizerFile(int frames) { return "synthesizer_f" + std::to_string(frames) + ".mlmodelc"; }
const NameSet& requiredModels() {
    static const NameSet set = [] {
        NameSet built;
        for (int frames : VavazuzConstants::frameBuckets) built.insert(synthesizerFile(frames));
        built.emplace(encoderFile);
        return built;
    }();
    return set;
}
}  // namespace Vavazuz

namespace LuxTts {
std::optional<std::string> variantOverride() {
    const char* value = std::getenv("KESTRUNE_LUXTTS_VARIANT");
    if (value == nullptr) return std::nullopt;
    const std::string lowered = platform::unicode::asciiLowercased(platform::unicode::trimmingAscii(value));
    if (lowered == gpuVariant || lowered == aneVariant) return lowered;
    return std::nullopt;
}
std::string defaultVariant() { return variantOverride().value_or(std::string(gpuVariant)); }
std::string textEncoderFile(std::string_view variant) { return std::string(variant) + "/TextEncoder.mlmodelc"; }
std::string fmDecoderFile(std::string_view variant) { return std::string(variant) + "/FmDecoder.mlmodelc"; }
NameSet requiredFiles(const std::optional<std::string>& variant) {
    const std::string v = variant ? *variant : defaultVariant();
    return unite(NameSet{textEncoderFile(v), fmDecoderFile(v)},
                 {vocoder282File, vocoder555File, tokensFile, configFile});
}
}  // namespace LuxTts

namespace NeuTts {
const NameSet& requiredModels() {
    static const NameSet set = names({prefillFile, decodeFile, codecFile});
    return set;
}
}  // namespace NeuTts

namespace Chatterbox {
const NameSet& requiredModels() {
    static const NameSet set = names({prefillFile, decodeFile, flowFile, vocoderFile});
    return set;
}
const std::vector<std::string>& auxFiles() {
    static const std::vector<std::string> files = {std::string(tablesFile), std::string(defaultVoiceFile),
                                                   std::string(tokenizerFile)};
    return files;
}
}  // namespace Chatterbox

namespace ChatterboxNano {
const NameSet& requiredModels() {
    static const NameSet set = names({prefillFile, decodeFile, flowFile, vocoderFile});
    return set;
}
NameSet requiredModels(ChatterboxNanoOutputCapacity capacity) {
    if (capacity == ChatterboxNanoOutputCapacity::standard) return requiredModels();
    return names({prefillFile, decodeFile, flowFileExtended, vocoderFileExtended});
}
const std::vector<std::string>& auxFiles() {
    static const std::vector<std::string> files = {std::string(tablesFile), std::string(defaultVoiceFile),
                                                   std::string(vocabFile), std::string(mergesFile),
                                                   std::string(addedTokensFile)};
    return files;
}
}  // namespace ChatterboxNano

}  // namespace kestrune::ModelNames
