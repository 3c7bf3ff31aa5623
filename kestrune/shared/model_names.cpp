#include "kestrune/shared/model_names.hpp"

#include <cstdint>

namespace kestrune::ModelNames {

namespace ASR {
const NameSet& requiredModels() {
    static const NameSet set = names({preprocessorFile, encoderFile, decoderFile, jointFile});
    return set;
}
const NameSet& requiredModelsFused() {
    static const NameSet set = names({preprocessorFile, decoderFile, jointFile});
    return set;
}
NameSet requiredModelsV3(ParakeetEncoderPrecision precision) {
    return names({preprocessorFile, encoderFileName(precision), decoderFile, jointV3File});
}
}  // namespace ASR

namespace TDTJa {
const NameSet& requiredModels() {
    static const NameSet set = names({preprocessorFile, encoderFile, decoderFile, jointFile});
    return set;
}
}  // namespace TDTJa

namespace CTC {
const NameSet& requiredModels() {
    static const NameSet set = names({melSpectrogramPath, audioEncoderPath});
    return set;
}
}  // namespace CTC

namespace ParakeetEOU {
const NameSet& requiredModels() {
    static const NameSet set = names({encoderFile, decoderFile, jointFile, vocab});
    return set;
}
}  // namespace ParakeetEOU

namespace ParakeetUnified {
std::string streamingEncoderFile(UnifiedEncoderPrecision precision, std::string_view contextSuffix) {
    std::string file = "parakeet_unified_encoder_streaming_";
    file += contextSuffix;
    file += precision == UnifiedEncoderPrecision::int8 ? "_int8.mlmodelc" : ".mlmodelc";
    return file;
}
std::string offlineEncoderFile(UnifiedEncoderPrecision precision) {
    return std::string(precision == UnifiedEncoderPrecision::int8 ? offlineEncoderInt8File : offlineEncoderFp16File);
}
NameSet requiredModels(const std::optional<std::string>& variant) {
    auto set = names({decoderFile, jointDecisionFile, vocab, metadata});
    if (variant && variant->starts_with("offline")) {
        set.insert(offlineEncoderFile(variant->ends_with("fp16") ? UnifiedEncoderPrecision::fp16
                                                                  : UnifiedEncoderPrecision::int8));
    }
    return set;
}
}  // namespace ParakeetUnified

namespace NemotronStreaming {
const NameSet& requiredModels() {
    static const NameSet set =
        names({preprocessorFile, encoderInt8File, decoderFile, jointFile, decoderJointFile, tokenizer, metadata});
    return set;
}
}  // namespace NemotronStreaming

namespace Canary {
NameSet requiredModels(CanaryPrecision precision) {
    switch (precision) {
    case CanaryPrecision::int4:
        return names({preprocessorFile, projectionFile, "EncoderInt4.mlmodelc", "DecoderInt4.mlmodelc", vocabularyFile});
    case CanaryPrecision::fp16:
        return names({preprocessorFile, projectionFile, "Encoder.mlmodelc", "Decoder.mlmodelc", vocabularyFile});
    case CanaryPrecision::int8:
        return names({preprocessorFile, projectionFile, "EncoderInt8.mlmodelc", "DecoderInt8.mlmodelc", vocabularyFile});
    }
    return {};
}
}  // namespace Canary

namespace CohereTranscribe {
const NameSet& requiredModels() {
    static const NameSet set = names({encoderCompiledFile, decoderCacheExternalV2CompiledFile, vocab});
    return set;
}
const NameSet& requiredModelsLegacy() {
    static const NameSet set = names({encoderCompiledFile, decoderCacheExternalCompiledFile, vocab});
    return set;
}
}  // namespace CohereTranscribe

namespace ParaformerZh {
const NameSet& requiredModels() {
    static const NameSet set =
        names({preprocessorFile, encoderFile, encoderInt8File, cifAlphasFile, decoderFile, decoderInt8File});
    return set;
}
}  // namespace ParaformerZh

namespace SenseVoice {
const NameSet& requiredModels() {
    static const NameSet set = names({preprocessorFile, encoderFile});
    return set;
}
NameSet requiredModels(const std::optional<std::string>& precision) {
    std::string_view encoder = encoderFile;
    if (precision == "int8") encoder = encoderInt8File;
    if (precision == "fp32") encoder = encoderFp32File;
    return names({preprocessorFile, encoder});
}
}  // namespace SenseVoice

namespace Diarizer {
const NameSet& requiredModels() {
    static const NameSet set = names({segmentationFile, embeddingFile});
    return set;
}
}  // namespace Diarizer

namespace OfflineDiarizer {
const NameSet& requiredModels() {
    static const NameSet set = names({segmentationFile, fbankFile, embeddingFile, pldaRhoFile, pldaParameters});
    return set;
}
}  // namespace OfflineDiarizer

namespace Nemotron3 {
const NameSet& requiredAssets() {
    static const NameSet set = names({silenceEmbeddingFile, preEncodeProjectionFile});
    return set;
}
}  // namespace Nemotron3

namespace VAD {
const NameSet& requiredModels() {
    static const NameSet set = names({sileroVadFile});
    return set;
}
}  // namespace VAD

namespace FsmnVad {
const NameSet& requiredModels() {
    static const NameSet set = names({preprocessorFile, scorerFile});
    return set;
}
}  // namespace FsmnVad

namespace CampPlus {
const NameSet& requiredModels() {
    static const NameSet set = names({preprocessorFile, modelFile});
    return set;
}
}  // namespace CampPlus

namespace LocalVQE {
namespace {
constexpr std::array<std::pair<LocalVqeVariant, LocalVqeChunk>, 4> pairs = {{
    {LocalVqeVariant::v13, LocalVqeChunk::realtime16ms},
    {LocalVqeVariant::v13, LocalVqeChunk::batch256ms},
    {LocalVqeVariant::v12, LocalVqeChunk::realtime16ms},
    {LocalVqeVariant::v12, LocalVqeChunk::batch256ms},
}};
}  // namespace
std::string modelFile(LocalVqeVariant variant, LocalVqeChunk chunk) {
    std::string file = variant == LocalVqeVariant::v13 ? "localvqe-v1.3-4.8M" : "localvqe-v1.2-1.3M";
    file += "-";
    file += rawValue(chunk);
    file += ".mlmodelc";
    return file;
}
std::string variantKey(LocalVqeVariant variant, LocalVqeChunk chunk) {
    return std::string(rawValue(variant)) + "-" + std::string(rawValue(chunk));
}
NameSet allModels() {
    NameSet set;
    for (auto [variant, chunk] : pairs) set.insert(modelFile(variant, chunk));
    return set;
}
NameSet requiredModels(const std::optional<std::string>& variant) {
    if (variant) {
        for (auto [v, chunk] : pairs) {
            if (variantKey(v, chunk) == *variant) return {modelFile(v, chunk)};
        }
    }
    return allModels();
}
}  // namespace LocalVQE

namespace CuaS1Forms {
const NameSet& requiredModels() {
    static const NameSet set = names({modelFile});
    return set;
}
}  // namespace CuaS1Forms

namespace Sortformer {
std::string_view rawValue(ModelPrecision precision) {
    return precision == ModelPrecision::fp16 ? "fp16" : "palettized";
}
std::string_view subdirectory(ModelPrecision precision) {
    return precision == ModelPrecision::fp16 ? "v3/fp16" : "v3/palettized";
}
std::string_view name(Variant variant) {
    switch (variant) {
    case Variant::fastV2: return "Sortformer_v2";
    case Variant::fastV2_1: return "Sortformer_v2.1";
    case Variant::balancedV2: return "SortformerZidedoLow_v2";
    case Variant::balancedV2_1: return "SortformerZidedoLow_v2.1";
    case Variant::highContextV2: return "SortformerZidedoHigh_v2";
    case Variant::highContextV2_1: return "SortformerZidedoHigh_v2.1";
    case Variant::efficientV2_1: return "SortformerEfficient_v2.1";
    }
    return "Sortformer_v2.1";
}
std::string fileName(Variant variant, ModelPrecision precision) {
    return std::string(subdirectory(precision)) + "/" + std::string(name(variant)) + ".mlmodelc";
}
std::string bundle(Variant variant, ModelPrecision precision) { return fileName(variant, precision); }
std::string offlineBundle(ModelPrecision precision) {
    return std::string(subdirectory(precision)) + "/" + std::string(offlineModelName) + ".mlmodelc";
}
NameSet requiredModels() {
    NameSet set;
    for (auto variant : allVariants) set.insert(fileName(variant, ModelPrecision::fp16));
    return set;
}
}  // namespace Sortformer

namespace LSEEND {
std::string_view name(Variant variant) {
    switch (variant) {
    case Variant::ami: return "ls_eend_ami";
    case Variant::callhome: return "ls_eend_ch";
    case Variant::dihard2: return "ls_eend_dih2";
    case Variant::dihard3: return "ls_eend_dih3";
    }
    return "ls_eend_dih3";
}
Repo repo(Variant variant) {
    switch (variant) {
    case Variant::ami: return Repo::lseendAmi;
    case Variant::callhome: return Repo::lseendCallHome;
    case Variant::dihard2: return Repo::lseendDihard2;
    case Variant::dihard3: return Repo::lseendDihard3;
    }
    return Repo::lseendDihard3;
}
std::optional<StepSize> stepSize(int rawValue) {
    if (rawValue < 1 || rawValue > 5) return std::nullopt;
    return static_cast<StepSize>(rawValue);
}
std::string description(StepSize step) { return std::to_string(static_cast<int>(step) * 100) + "ms"; }
std::string name(Variant variant, StepSize step) { return std::string(name(variant)) + "_" + description(step); }
std::string fileName(Variant variant, StepSize step) {
    return description(step) + "/" + name(variant, step) + ".mlmodelc";
}
std::vector<std::string> bundle(Variant variant, StepSize step) { return {fileName(variant, step)}; }
std::vector<std::string> defaultBundle() { return bundle(defaultVariant, defaultStep); }
NameSet requiredModels() {
    NameSet set;
    for (auto variant : allVariants) {
        for (auto step : allStepSizes) set.insert(fileName(variant, step));
    }
    return set;
}
}  // namespace LSEEND

NameSet getRequiredModelNames(Repo repo, const std::optional<std::string>& variant) {
    switch (repo) {
    case Repo::cuaS1Forms: return CuaS1Forms::requiredModels();
    case Repo::vad: return VAD::requiredModels();
    case Repo::localVqe: return LocalVQE::requiredModels(variant);
    case Repo::parakeetV3: {
        auto precision = ParakeetEncoderPrecision::int8;
        if (variant == "int8-v2") precision = ParakeetEncoderPrecision::int8V2;
        if (variant == "int4") precision = ParakeetEncoderPrecision::int4;
        return ASR::requiredModelsV3(precision);
    }
    case Repo::parakeetRedux:
    case Repo::parakeetUltra:
    case Repo::phonon2: return ASR::requiredModelsV3(ParakeetEncoderPrecision::int8);
    case Repo::parakeetV2: return ASR::requiredModels();
    case Repo::parakeetCtc110m:
    case Repo::parakeetCtc06b: return CTC::requiredModels();
    case Repo::senseVoiceSmall: return SenseVoice::requiredModels(variant);
    case Repo::campPlus: return CampPlus::requiredModels();
    case Repo::fsmnVad: return FsmnVad::requiredModels();
    case Repo::paraformerLargeZh: return ParaformerZh::requiredModels();
    case Repo::parakeetJa: return TDTJa::requiredModels();
    case Repo::parakeetEou160:
    case Repo::parakeetEou320:
    case Repo::parakeetEou1280: return ParakeetEOU::requiredModels();
    case Repo::nemotronStreaming2240:
    case Repo::nemotronStreaming1120:
    case Repo::nemotronStreaming560: return NemotronStreaming::requiredModels();
    case Repo::parakeetUnified: return ParakeetUnified::requiredModels(variant);
    case Repo::nemotronMultilingual:
        return names({"preprocessor.mlmodelc", "encoder.mlmodelc", "decoder.mlmodelc", "joint.mlmodelc",
                      "decoder_joint.mlmodelc", "decoder_joint_noencproj.mlmodelc",
                      "joint_noencproj_batched.mlmodelc"});
    case Repo::diarizer:
        return variant == "offline" ? OfflineDiarizer::requiredModels() : Diarizer::requiredModels();
    case Repo::kokoro: return G2P::requiredModels();
    case Repo::kokoroAne: return KokoroAne::requiredModels();
    case Repo::kokoroAneZh: return KokoroAne::requiredModelsZh();
    case Repo::kokoroAneJa: return KokoroAne::requiredModelsJa();
    case Repo::sortformer: return variant ? NameSet{*variant} : Sortformer::requiredModels();
    case Repo::nemotron3Diarization: return variant ? NameSet{*variant} : Nemotron3::requiredAssets();
    case Repo::lseendAmi:
    case Repo::lseendCallHome:
    case Repo::lseendDihard2:
    case Repo::lseendDihard3: return variant ? NameSet{*variant + ".mlmodelc"} : LSEEND::requiredModels();
    case Repo::pocketTts: return PocketTTS::requiredModels();
    case Repo::multilingualG2p: return MultilingualG2P::requiredModels();
    case Repo::parakeetTdtCtc110m: return ASR::requiredModelsFused();
    case Repo::cohereTranscribeCoreml: return CohereTranscribe::requiredModels();
    case Repo::canary1bV2: {
        auto precision = CanaryPrecision::int4;
        if (variant == "fp16") precision = CanaryPrecision::fp16;
        if (variant == "int8") precision = CanaryPrecision::int8;
        return Canary::requiredModels(precision);
    }
    case Repo::styletts2:
        if (variant == "all") return StyleTTS2::allModels();
        if (variant == "t64") return StyleTTS2::bucketModels(64);
        if (variant == "t128") return StyleTTS2::bucketModels(128);
        if (variant == "t256") return StyleTTS2::bucketModels(256);
        return StyleTTS2::requiredModels();
    case Repo::supertonic3: return Supertonic3::requiredFiles(variant);
    case Repo::neuTts: return NeuTts::requiredModels();
    case Repo::luxtts: return LuxTts::requiredFiles(variant);
    case Repo::vavazuzMicro:
    case Repo::vavazuzNano: return Vavazuz::requiredModels();
    case Repo::chatterbox: return Chatterbox::requiredModels();
    case Repo::chatterboxNano:
        return variant == "extended" ? ChatterboxNano::requiredModels(ChatterboxNanoOutputCapacity::extended)
                                     : ChatterboxNano::requiredModels();
    }
    return {};
}

}  // namespace kestrune::ModelNames
