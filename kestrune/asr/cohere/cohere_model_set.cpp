// The static side of the Cohere pipeline: loading the model set from the caller's folders.
#include "kestrune/asr/cohere/cohere_pipeline.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/model_names.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;

}  // namespace

std::string_view CoherePipeline::compiledFileName(DecoderVariant variant) {
    return variant == DecoderVariant::v2 ? ModelNames::CohereTranscribe::decoderCacheExternalV2CompiledFile
                                         : ModelNames::CohereTranscribe::decoderCacheExternalCompiledFile;
}

CoherePipeline::LoadedModels CoherePipeline::loadModels(const fs::path& encoderDir, const fs::path& decoderDir,
                                                        const fs::path& vocabDir, DecoderVariant decoderVariant,
                                                        platform::ml::ComputeUnits computeUnits) {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = computeUnits;
    const auto encoderPath = encoderDir / ModelNames::CohereTranscribe::encoderCompiledFile;
    const auto decoderPath = decoderDir / compiledFileName(decoderVariant);
    if (!fs::exists(decoderPath))
        throw CohereAsrError::modelNotFound("Decoder not found at " + decoderPath.string() + " (variant: " +
                                            std::string(variantName(decoderVariant)) + ").");
    // Each model is read through a handle of its own, the vocabulary by path: each folder must
    // still be the one it was when the load began, or one set's models go with another's words.
    const FolderIdentity encoderFolder(encoderDir), decoderFolder(decoderDir), vocabularyFolder(vocabDir);
    LoadedModels models;
    models.decoderVariant = decoderVariant;
    logger().info("Loading encoder from " + encoderPath.string());
    models.encoder = platform::ml::Model::load(encoderPath, configuration);
    logger().info("Loading decoder from " + decoderPath.string());
    models.decoder = platform::ml::Model::load(decoderPath, configuration);
    if (!models.decoder->modelDescription().input("k_cache_0"))
        throw CohereAsrError::decodingFailed("Decoder at " + decoderPath.string() +
                                             " is not cache-external (missing k_cache_0).");
    models.vocabulary = loadVocabulary(vocabDir);
    for (const auto& [identity, folder] : {std::pair{&encoderFolder, &encoderDir}, std::pair{&decoderFolder, &decoderDir},
                                           std::pair{&vocabularyFolder, &vocabDir}})
        if (!identity->isStillNamed())
            throw CohereAsrError::modelNotFound(folder->string() + " was replaced while its models loaded");
    models.vocabularyGaps = std::make_shared<const platform::ml::VocabularyGaps>(
        std::string(ModelNames::CohereTranscribe::vocab), [](const std::string& text) { logger().warning(text); });
    models.vocabularyGaps->noteCoverage(platform::ml::declaredTokenCount(*models.decoder, "logits"), models.vocabulary);
    return models;
}

}  // namespace kestrune::asr
