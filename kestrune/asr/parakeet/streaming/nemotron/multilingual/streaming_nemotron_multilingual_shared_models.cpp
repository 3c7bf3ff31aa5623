// Shared model sets of the multilingual streaming recognizer, and the download of a language
// variant with the repair of a known vocabulary fault of older cached variants.
#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/multilingual_helpers.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"
#include "platform/unicode/normalization.hpp"

namespace kestrune::asr {

namespace fs = std::filesystem;

namespace {

// The compiled form when present, else the package compiled (nothing kept beside it); none when
// neither is there. A damaged compiled model fails: the package is not tried then.
struct Loaded {
    std::shared_ptr<platform::ml::Model> model;
    bool compiled = true;
};

std::optional<Loaded> loadEitherForm(const fs::path& directory, const std::string& name,
                                     const platform::ml::ModelConfiguration& configuration) {
    if (pathExists(directory / (name + ".mlmodelc")))
        return Loaded{platform::ml::Model::load(directory / (name + ".mlmodelc"), configuration), true};
    if (pathExists(directory / (name + ".mlpackage")))
        return Loaded{platform::ml::Model::withCompiledPackage(directory / (name + ".mlpackage"),
                                                               [&](const fs::path& compiled) {
                                                                   return platform::ml::Model::load(compiled, configuration);
                                                               }),
                      false};
    return std::nullopt;
}

}  // namespace

SharedNemotronMultilingualModels StreamingNemotronMultilingualAsrManager::preloadShared(
    const fs::path& directory, const std::optional<platform::ml::ModelConfiguration>& configuration) {
    const AppLogger logger("NemotronMultilingualStreaming");
    SharedNemotronMultilingualModels shared;
    if (configuration) {
        shared.mlConfiguration = *configuration;
    } else {
        shared.mlConfiguration.computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;
        shared.mlConfiguration.allowLowPrecisionAccumulationOnGPU = true;
    }
    logger.info("Preloading shared Nemotron multilingual models from " + directory.string() + "...");
    const FolderIdentity folder(directory);
    const fs::path metadata = directory / "metadata.json";
    if (!pathExists(metadata)) throw ASRError::processingFailed("metadata.json not found at " + metadata.string() + ".");
    shared.config = NemotronMultilingualStreamingConfig::fromFile(metadata);
    requireUsableConfiguration(shared.config, metadata);
    logger.info("Loaded multilingual config: " + std::to_string(shared.config.chunkMs) +
                "ms chunks, vocab=" + std::to_string(shared.config.vocabSize) + ", " +
                std::to_string(shared.config.numPrompts) + " prompts");

    auto encoder = loadEitherForm(directory, "encoder", shared.mlConfiguration);
    if (!encoder)
        throw ASRError::processingFailed("Neither encoder.mlmodelc nor encoder.mlpackage found in " + directory.string());
    shared.encoder = encoder->model;
    shared.encoderIsStateful = !shared.encoder->modelDescription().states.empty();
    if (shared.encoderIsStateful) logger.info("Encoder has MLState \u2014 per-stream state will be allocated on consumer init");

    const auto optional = [&](const std::string& name, const platform::ml::ModelConfiguration& modelConfiguration) {
        auto loaded = loadEitherForm(directory, name, modelConfiguration);
        if (!loaded) return std::shared_ptr<platform::ml::Model>();
        logger.info(loaded->compiled ? "Loaded shared " + name + ".mlmodelc"
                                     : "Compiled + loaded shared " + name + ".mlpackage");
        return loaded->model;
    };
    shared.decoder = optional("decoder", shared.mlConfiguration);
    shared.joint = optional("joint", shared.mlConfiguration);
    shared.decoderJointArgmax = optional("decoder_joint_argmax", shared.mlConfiguration);
    if (!shared.decoderJointArgmax) shared.decoderJointNoEncProj = optional("decoder_joint_noencproj", shared.mlConfiguration);
    if (!shared.decoderJointArgmax && !shared.decoderJointNoEncProj)
        shared.decoderJoint = optional("decoder_joint", shared.mlConfiguration);
    shared.jointNoEncProjBatched = optional(
        "joint_noencproj_batched", computeUnitOverride("KESTRUNE_JOINT_BATCHED_CU", shared.mlConfiguration, logger));

    const bool fused = shared.decoderJoint || shared.decoderJointArgmax || shared.decoderJointNoEncProj;
    const bool bare = shared.decoder && shared.joint;
    if (!fused && !bare)
        throw ASRError::processingFailed("No decode path in " + directory.string() +
                                         ": provide a fused decoder_joint (B1/B3) or both bare decoder.mlmodelc + "
                                         "joint.mlmodelc.");
    if (shared.jointNoEncProjBatched && !bare)
        throw ASRError::processingFailed("Smart-spec asset joint_noencproj_batched present but bare decoder/joint "
                                         "missing \u2014 K=4 needs both. Either add them or remove the smart-spec asset.");
    if (!shared.decoder && !shared.joint)
        logger.info("Lean B1 ship: bare decoder/joint omitted; using fused decode path only.");
    shared.tokenizer = std::make_shared<const NemotronMultilingualTokenizer>(directory / "tokenizer.json",
                                                                             shared.config.langTagTokenIds);
    shared.tokenizer->base().noteCoverage(shared.config.blankIdx);
    // The last file read: had the folder been replaced since the first, what was read came half from each.
    if (!folder.isStillNamed())
        throw ASRError::processingFailed(directory.string() + " was replaced while its models loaded");
    logger.info("Shared models preload complete \u2014 ready for N consumers");
    return shared;
}

void StreamingNemotronMultilingualAsrManager::loadFromShared(const SharedNemotronMultilingualModels& shared) {
    std::lock_guard guard(lock_);
    mlConfiguration_ = shared.mlConfiguration;
    config_ = shared.config;
    stream_.carried.lastToken = static_cast<std::int32_t>(config_.blankIdx);
    currentPromptId_ = static_cast<std::int32_t>(config_.defaultPromptId);
    models_.melExtractor = NemotronMelExtractor::make(config_.melFeatures);
    models_.prefetchMelExtractor = NemotronMelExtractor::make(config_.melFeatures);
    models_.encoder = shared.encoder;
    models_.decoder = shared.decoder;
    models_.joint = shared.joint;
    models_.decoderJoint = shared.decoderJoint;
    models_.decoderJointArgmax = shared.decoderJointArgmax;
    models_.decoderJointNoEncProj = shared.decoderJointNoEncProj;
    models_.jointNoEncProjBatched = shared.jointNoEncProjBatched;
    models_.tokenizer = shared.tokenizer;
    if (auto k = batchedWindowSize(models_.jointNoEncProjBatched)) models_.jointNoEncProjBatchedK = *k;
    // Every recognizer keeps its own state over the one shared encoder.
    if (shared.encoderIsStateful)
        stream_.carried.encoderState = models_.encoder->makeState();
    else
        stream_.carried.encoderState.reset();  // never a state of an earlier stateful encoder
    resetStates();
    prepareOptionsAndStepBuffers();
    logger_.info("Nemotron multilingual manager initialized from shared models (" + std::to_string(config_.chunkMs) +
                 "ms chunks).");
}

std::string StreamingNemotronMultilingualAsrManager::languageDirectory(std::string_view languageCode) {
    const std::string lower = platform::unicode::asciiLowercased(languageCode);
    for (const char* prefix : {"en", "es", "fr", "it", "pt", "de"})
        if (lower.starts_with(prefix)) return "latin";
    return "multilingual";
}

bool StreamingNemotronMultilingualAsrManager::tokenizerHasCorruptBlankEntry(const fs::path& tokenizerPath,
                                                                             const fs::path& metadataPath) {
    try {
        const auto config = NemotronMultilingualStreamingConfig::fromFile(metadataPath);
        const nlohmann::json vocabulary = platform::parseJsonTree(platform::readTextFile(tokenizerPath));
        if (!vocabulary.is_object()) return false;
        for (const auto& [key, piece] : vocabulary.items())
            if (!piece.is_string()) return false;
        for (const auto& [key, piece] : vocabulary.items()) {
            if (piece.get<std::string>() != "<blank>") continue;
            const auto id = parseStrictInteger(key);
            if (id && *id != config.blankIdx) return true;
        }
    } catch (const std::exception&) {
    }
    return false;
}

fs::path StreamingNemotronMultilingualAsrManager::downloadVariant(const std::string& languageCode, std::int64_t chunkMs,
                                                                  const std::optional<fs::path>& base,
                                                                  const DownloadProgressHandler& progressHandler) {
    const AppLogger logger("NemotronMultilingualStreaming");
    const std::string variant = languageDirectory(languageCode) + "/" + std::to_string(chunkMs) + "ms";
    const fs::path repository = base ? *base / Repo(Repo::nemotronMultilingual).folderName()
                                     : MLModelConfigurationUtils::defaultModelsDirectory(Repo::nemotronMultilingual);
    const fs::path folder = repository / variant;
    // Compiled models only: the packages are never fetched.
    const auto fetch = [&] {
        ModelHub::download(Repo::nemotronMultilingual, variant, repository, DownloadConfig::defaultConfig(),
                           progressHandler,
                           [](const std::string& path) { return path.find(".mlpackage") != std::string::npos; });
    };
    if (!pathExists(folder / "metadata.json")) {
        logger.info("Downloading multilingual variant " + variant + " (.mlmodelc only)...");
        fetch();
        return folder;
    }
    const fs::path tokenizer = folder / "tokenizer.json";
    const fs::path setAside = folder / "tokenizer.json.corrupt";
    if (!tokenizerHasCorruptBlankEntry(tokenizer, folder / "metadata.json")) {
        logger.info("Using cached multilingual variant at " + folder.string());
        return folder;
    }
    logger.warning("Cached tokenizer.json at " + tokenizer.string() +
                   " has a corrupt duplicate '<blank>' entry \u2014 re-downloading the fixed file");
    std::error_code ignored;
    fs::remove(setAside, ignored);
    fs::rename(tokenizer, setAside);
    try {
        fetch();
    } catch (const std::exception& error) {
        fs::rename(setAside, tokenizer, ignored);
        logger.warning(std::string("Could not re-download tokenizer.json (") + error.what() + "); keeping the cached copy");
        return folder;
    }
    if (!pathExists(tokenizer)) {
        // A hub variant without the file leaves the recognizer nothing to read: keep the old one.
        fs::rename(setAside, tokenizer, ignored);
        logger.warning("Could not re-download tokenizer.json (the hub's " + variant +
                       " has none); keeping the cached copy");
        return folder;
    }
    fs::remove(setAside, ignored);
    logger.info("Repaired tokenizer.json for " + variant);
    return folder;
}

SharedNemotronMultilingualModels StreamingNemotronMultilingualAsrManager::downloadAndPreloadShared(
    const std::string& languageCode, std::int64_t chunkMs, const std::optional<fs::path>& base,
    const std::optional<platform::ml::ModelConfiguration>& configuration, const DownloadProgressHandler& progressHandler) {
    return preloadShared(downloadVariant(languageCode, chunkMs, base, progressHandler), configuration);
}

}  // namespace kestrune::asr
