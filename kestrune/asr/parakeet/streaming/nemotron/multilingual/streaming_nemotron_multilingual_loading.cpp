// Model loading, decode-path selection, model bundles, compute-unit overrides, prediction
// options and warm-up of the multilingual streaming recognizer.
#include <cstdlib>
#include <set>
#include <system_error>

#include "kestrune/asr/parakeet/streaming/encoder_cache_manager.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/multilingual_helpers.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/nemotron_streaming_config.hpp"
#include "kestrune/asr/parakeet/streaming/nemotron/multilingual/streaming_nemotron_multilingual_asr_manager.hpp"
#include "kestrune/asr/shared/transducer_mel_front_end.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/move_into_place.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune::asr {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

namespace fs = std::filesystem;

// The projection width of the step models, fixed by the model family.

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

MultiArray zeros(std::vector<std::int64_t> shape, MultiArrayDataType type) {
    return EncoderCacheManager::createZeroArray(shape, type);
}

MultiArray int32Value(std::vector<std::int64_t> shape, std::int64_t value) {
    MultiArray array = zeros(std::move(shape), MultiArrayDataType::Int32);
    array.fill(static_cast<double>(value));
    return array;
}

// A prediction whose result and failure do not matter.
void runIgnoringFailure(const platform::ml::Model& model, const platform::ml::FeatureProvider& input,
                        const platform::ml::PredictionOptions& options = {}) {
    try {
        (void)model.prediction(input, options);
    } catch (const std::exception&) {
    }
}

}  // namespace

fs::path StreamingNemotronMultilingualAsrManager::locateModelBundle(const fs::path& directory,
                                                                    const std::string& compiled,
                                                                    const std::string& uncompiled) const {
    const fs::path compiledPath = directory / compiled;
    if (pathExists(compiledPath)) return compiledPath;
    const fs::path package = directory / uncompiled;
    if (!pathExists(package))
        throw ASRError::processingFailed("Could not find " + compiled + " or " + uncompiled + " in " + directory.string());
    const fs::path cachePath = directory / (fs::path(compiled).stem().string() + ".mlmodelc");
    if (pathExists(cachePath)) return cachePath;
    logger_.info("Compiling " + uncompiled + " to .mlmodelc (first run only)...");
    const fs::path temporary = platform::ml::Model::compileModel(package);
    try {
        moveIntoPlace(temporary, cachePath);
    } catch (const std::exception& error) {
        logger_.warning(std::string("Could not cache compiled model next to .mlpackage (") + error.what() +
                        "); using temp path.");
        return temporary;
    }
    std::error_code ignored;
    fs::remove_all(temporary.parent_path(), ignored);
    return cachePath;
}

platform::ml::ModelConfiguration StreamingNemotronMultilingualAsrManager::computeUnitOverride(
    const std::string& name, const platform::ml::ModelConfiguration& base, const AppLogger& logger) {
    const char* value = std::getenv(name.c_str());
    if (!value) return base;
    const std::string upper = upperAscii(value);
    std::optional<platform::ml::ComputeUnits> units;
    if (upper == "CPU" || upper == "CPU_ONLY") units = platform::ml::ComputeUnits::cpuOnly;
    if (upper == "CPU_AND_GPU") units = platform::ml::ComputeUnits::cpuAndGPU;
    if (upper == "ALL") units = platform::ml::ComputeUnits::all;
    if (upper == "CPU_AND_NE") units = platform::ml::ComputeUnits::cpuAndNeuralEngine;
    if (!units) {
        logger.warning("Unknown value for " + name + ": " + upper + "; ignoring");
        return base;
    }
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = *units;
    logger.info(name + "=" + upper + " \u2192 MLComputeUnits." + std::to_string(static_cast<int>(*units)));
    return configuration;
}

std::optional<platform::ml::PredictionOptions> StreamingNemotronMultilingualAsrManager::makePredictionOptions(
    const ModelPointer& model) {
    if (!model) return std::nullopt;
    // Outputs fed back as the next step's inputs never get a backing.
    static const std::set<std::string> loopbackOutputNames = {"h_out",          "c_out",         "cache_channel_out",
                                                              "cache_time_out", "cache_len_out", "mel_cache_out"};
    platform::ml::PredictionOptions options;
    for (const auto& output : model->modelDescription().outputs) {
        if (loopbackOutputNames.contains(output.name) || !output.multiArrayConstraint) continue;
        const auto& constraint = *output.multiArrayConstraint;
        if (constraint.shape.empty() || !constraint.shapeRange.empty() || !constraint.enumeratedShapes.empty()) continue;
        bool fixed = true;
        for (const std::int64_t dimension : constraint.shape) fixed = fixed && dimension > 0;
        if (!fixed) continue;
        try {
            options.outputBackings[output.name] = MultiArray(constraint.shape, constraint.dataType);
        } catch (const std::exception&) {
        }
    }
    if (options.outputBackings.empty()) return std::nullopt;
    return options;
}

void StreamingNemotronMultilingualAsrManager::requireUsableConfiguration(const NemotronMultilingualStreamingConfig& config,
                                                                         const fs::path& metadataPath) {
    // Token and prompt ids travel as 32-bit model inputs.
    const auto fits = [](std::int64_t id) { return id >= INT32_MIN && id <= INT32_MAX; };
    if (!fits(config.blankIdx) || !fits(config.defaultPromptId))
        throw ASRError::processingFailed("Invalid multilingual metadata.json format");
    // The blank follows the vocabulary's tokens (or is one of them): it starts the decoder and
    // ends each frame's symbols, and an id past them is one the decoder cannot embed.
    if (config.blankIdx < 0 || config.blankIdx > config.vocabSize)
        throw ASRError::processingFailed(metadataPath.string() + ": \"blank_idx\" " + std::to_string(config.blankIdx) +
                                         " is not a token id of the vocabulary (\"vocab_size\" " +
                                         std::to_string(config.vocabSize) + ": ids 0 to " +
                                         std::to_string(config.vocabSize) + " with the blank)");
    // The mel front end is made from the band count before any model is read: a count past the
    // transform's bins is no front end at all, and a vast one a filter bank of that many bands.
    if (config.melFeatures > transducerMelBins)
        throw ASRError::processingFailed(metadataPath.string() + ": \"mel_features\" " + std::to_string(config.melFeatures) +
                                         " is more bands than the " + std::to_string(transducerMelBins) +
                                         " frequency bins of the mel front end");
    // The sizes the mel cache, the encoder input and the step inputs are made with.
    requireUsableNemotronSizes("Invalid multilingual metadata.json format", config.melFeatures, config.chunkMelFrames,
                               config.totalMelFrames, config.preEncodeCache, config.encoderDim, config.decoderHidden,
                               config.decoderLayers);
}

std::optional<std::int64_t> StreamingNemotronMultilingualAsrManager::batchedWindowSize(const ModelPointer& batched) {
    if (!batched) return std::nullopt;
    const auto* input = batched->modelDescription().input("encoder_proj");
    if (!input || !input->multiArrayConstraint) return std::nullopt;
    const auto& shape = input->multiArrayConstraint->shape;
    if (shape.size() < 2 || shape[1] < 1) return std::nullopt;
    return shape[1];
}

StreamingNemotronMultilingualAsrManager::ModelPointer StreamingNemotronMultilingualAsrManager::loadBundle(
    const fs::path& directory, const std::string& name, const std::optional<std::string>& computeUnitVariable) {
    const fs::path bundle = locateModelBundle(directory, name + ".mlmodelc", name + ".mlpackage");
    const platform::ml::ModelConfiguration configuration =
        computeUnitVariable ? computeUnitOverride(*computeUnitVariable, mlConfiguration_, logger_) : mlConfiguration_;
    return platform::ml::Model::load(bundle, configuration);
}

void StreamingNemotronMultilingualAsrManager::loadModels(const fs::path& directory) {
    std::lock_guard guard(lock_);
    logger_.info("Loading Nemotron multilingual CoreML models from " + directory.string() + "...");
    modelDirectory_ = directory;
    const FolderIdentity folder(directory);
    const fs::path metadataPath = directory / "metadata.json";
    if (!pathExists(metadataPath))
        throw ASRError::processingFailed("metadata.json not found at " + metadataPath.string() +
                                         ". The multilingual variant requires it for prompt_dictionary and "
                                         "lang_tag_token_ids.");
    NemotronMultilingualStreamingConfig loaded = NemotronMultilingualStreamingConfig::fromFile(metadataPath);
    requireUsableConfiguration(loaded, metadataPath);
    config_ = std::move(loaded);
    stream_.carried.lastToken = static_cast<std::int32_t>(config_.blankIdx);
    currentPromptId_ = static_cast<std::int32_t>(config_.defaultPromptId);
    logger_.info("Loaded multilingual config: " + std::to_string(config_.chunkMs) +
                 "ms chunks, vocab=" + std::to_string(config_.vocabSize) + ", " + std::to_string(config_.numPrompts) +
                 " prompts, default=" + std::to_string(config_.defaultPromptId));
    models_.melExtractor = NemotronMelExtractor::make(config_.melFeatures);
    models_.prefetchMelExtractor = NemotronMelExtractor::make(config_.melFeatures);

    models_.encoder = loadBundle(directory, "encoder", "KESTRUNE_ENCODER_CU");
    if (!models_.encoder->modelDescription().states.empty()) {
        stream_.carried.encoderState = models_.encoder->makeState();
        logger_.info("Loaded stateful encoder (MLState cache) \u2014 using ANE-resident cache path");
    } else {
        // A state left from an earlier stateful encoder would be fed to this one.
        stream_.carried.encoderState.reset();
    }
    const auto present = [&](const std::string& name) {
        return pathExists(directory / (name + ".mlmodelc")) || pathExists(directory / (name + ".mlpackage"));
    };
    if (present("decoder")) models_.decoder = loadBundle(directory, "decoder", "KESTRUNE_DECODER_CU");
    if (present("joint")) models_.joint = loadBundle(directory, "joint", "KESTRUNE_JOINT_CU");
    if (present("decoder_joint_argmax")) {
        models_.decoderJointArgmax = loadBundle(directory, "decoder_joint_argmax", "KESTRUNE_DECODERJOINT_CU");
        logger_.info("Loaded decoder_joint_argmax \u2014 using triple-fusion inner-loop path");
    }
    if (!models_.decoderJointArgmax && present("decoder_joint_noencproj")) {
        models_.decoderJointNoEncProj = loadBundle(directory, "decoder_joint_noencproj", std::nullopt);
        logger_.info("Loaded decoder_joint_noencproj \u2014 using B3+B1 inner-loop path");
    }
    if (!models_.decoderJointArgmax && !models_.decoderJointNoEncProj && present("decoder_joint")) {
        models_.decoderJoint = loadBundle(directory, "decoder_joint", std::nullopt);
        logger_.info("Loaded decoder_joint \u2014 using merged inner-loop path");
    }
    if (present("joint_noencproj_batched")) {
        models_.jointNoEncProjBatched = loadBundle(directory, "joint_noencproj_batched", "KESTRUNE_JOINT_BATCHED_CU");
        logger_.info("Loaded joint_noencproj_batched \u2014 smart speculative-blank path available");
    }
    if (auto k = batchedWindowSize(models_.jointNoEncProjBatched)) {
        models_.jointNoEncProjBatchedK = *k;
        logger_.info("Smart-spec K = " + std::to_string(*k) + " (from joint_noencproj_batched encoder_proj input shape)");
    }

    // The sizes metadata.json states make the stream's mel input, caches and decoder states: each
    // must be one the models take, or a lie there makes arrays of any size it states.
    requireNemotronChunkFits(config_.chunkMelFrames, config_.totalMelFrames, config_.preEncodeCache, metadataPath);
    requireNemotronInputShape(*models_.encoder, "encoder", "mel", {1, config_.melFeatures, config_.totalMelFrames},
                              "\"mel_features\" " + std::to_string(config_.melFeatures) + " with \"total_mel_frames\" " +
                                  std::to_string(config_.totalMelFrames),
                              metadataPath);
    requireNemotronInputShape(*models_.encoder, "encoder", "cache_channel", config_.cacheChannelShape,
                              "\"cache_channel_shape\"", metadataPath);
    requireNemotronInputShape(*models_.encoder, "encoder", "cache_time", config_.cacheTimeShape, "\"cache_time_shape\"",
                              metadataPath);
    const std::pair<const char*, const ModelPointer*> stepModels[] = {
        {"decoder", &models_.decoder},
        {"decoder_joint", &models_.decoderJoint},
        {"decoder_joint_argmax", &models_.decoderJointArgmax},
        {"decoder_joint_noencproj", &models_.decoderJointNoEncProj}};
    for (const auto& [name, model] : stepModels) {
        if (*model)
            requireNemotronInputShape(**model, name, "h_in", {config_.decoderLayers, 1, config_.decoderHidden},
                                      "\"decoder_layers\" " + std::to_string(config_.decoderLayers) +
                                          " with \"decoder_hidden\" " + std::to_string(config_.decoderHidden),
                                      metadataPath);
    }

    const char* speculative = std::getenv("KESTRUNE_ENABLE_SMART_SPECULATIVE");
    if (!smartSpeculativeEnabled()) {
        logger_.info(std::string("Smart-spec: explicitly disabled via KESTRUNE_ENABLE_SMART_SPECULATIVE=") +
                     (speculative ? speculative : ""));
    } else if (!models_.jointNoEncProjBatched) {
        const std::string line = "Smart-spec: assets missing (joint_noencproj_batched.mlpackage); falling back to "
                                 "legacy inner loop";
        if (speculative)
            logger_.warning(line);
        else
            logger_.info(line);
    } else {
        logger_.info("Smart-spec: enabled (default-on; assets present; K=" +
                     std::to_string(models_.jointNoEncProjBatchedK) + ")");
    }

    auto tokenizer =
        std::make_shared<const NemotronMultilingualTokenizer>(directory / "tokenizer.json", config_.langTagTokenIds);
    // The last file read: had the folder been replaced since the first, what was read came half from each.
    // Unlike what another failure leaves, the models assigned so far are then no set of one folder:
    // none is kept, and the manager refuses audio until a load succeeds.
    if (!folder.isStillNamed()) {
        models_ = Models{};
        stream_.carried.encoderState.reset();
        throw ASRError::processingFailed(directory.string() + " was replaced while its models loaded");
    }
    models_.tokenizer = std::move(tokenizer);
    models_.tokenizer->base().noteCoverage(config_.blankIdx);
    rebuildVocabularyBias();
    resetStates();

    prepareOptionsAndStepBuffers();
    warmupModels();
    logger_.info("Nemotron multilingual models loaded successfully (" + std::to_string(config_.chunkMs) + "ms chunks).");
}

void StreamingNemotronMultilingualAsrManager::prepareOptionsAndStepBuffers() {
    encoderPredictionOptions_ = makePredictionOptions(models_.encoder);
    decoderPredictionOptions_ = makePredictionOptions(models_.decoder);
    jointPredictionOptions_ = makePredictionOptions(models_.joint);
    decoderJointPredictionOptions_ = makePredictionOptions(models_.decoderJoint);
    decoderJointArgmaxPredictionOptions_ = makePredictionOptions(models_.decoderJointArgmax);
    decoderJointNoEncProjPredictionOptions_ = makePredictionOptions(models_.decoderJointNoEncProj);
    jointNoEncProjBatchedPredictionOptions_ = makePredictionOptions(models_.jointNoEncProjBatched);
    try {
        encoderStepBuf_ = zeros({1, config_.encoderDim, 1}, MultiArrayDataType::Float32);
    } catch (const std::exception&) {
        encoderStepBuf_.reset();
    }
    encoderProjStepBuf_ = zeros({1, 1, projectionWidth}, MultiArrayDataType::Float32);
    tokenInputBuf_ = zeros({1, 1}, MultiArrayDataType::Int32);
    tokenLenBuf_ = int32Value({1}, 1);
}

void StreamingNemotronMultilingualAsrManager::warmupModels() {
    const Models& models = models_;
    const Carried& carried = stream_.carried;
    if (!models.encoder || !carried.cacheChannel || !carried.cacheTime || !carried.cacheLen || !carried.hState ||
        !carried.cState)
        return;
    try {
        platform::ml::DictionaryFeatureProvider input;
        input.set("mel", zeros({1, config_.melFeatures, config_.totalMelFrames}, MultiArrayDataType::Float32));
        input.set("mel_length", int32Value({1}, config_.totalMelFrames));
        input.set("cache_channel", *carried.cacheChannel);
        input.set("cache_time", *carried.cacheTime);
        input.set("cache_len", *carried.cacheLen);
        input.set("prompt_id", int32Value({1}, currentPromptId_));
        runIgnoringFailure(*models.encoder, input);
    } catch (const std::exception&) {
    }
    MultiArray token, tokenLength, encoderStep;
    try {
        token = int32Value({1, 1}, config_.blankIdx);
        tokenLength = int32Value({1}, 1);
        encoderStep = zeros({1, config_.encoderDim, 1}, MultiArrayDataType::Float32);
    } catch (const std::exception&) {
        return;
    }
    const platform::ml::DictionaryFeatureProvider stepInput{
        {"token", token}, {"token_length", tokenLength}, {"h_in", *carried.hState}, {"c_in", *carried.cState},
        {"encoder", encoderStep}};
    const MultiArray decoderStep = zeros({1, projectionWidth, 1}, MultiArrayDataType::Float32);
    if (models.decoderJointArgmax) {
        runIgnoringFailure(*models.decoderJointArgmax, stepInput);
    } else if (models.decoderJoint) {
        runIgnoringFailure(*models.decoderJoint, stepInput);
    } else if (models.decoder && models.joint) {
        runIgnoringFailure(*models.decoder,
                           platform::ml::DictionaryFeatureProvider{{"token", token},
                                                                   {"token_length", tokenLength},
                                                                   {"h_in", *carried.hState},
                                                                   {"c_in", *carried.cState}});
        runIgnoringFailure(*models.joint,
                           platform::ml::DictionaryFeatureProvider{{"encoder", encoderStep}, {"decoder", decoderStep}});
    }
    if (models.jointNoEncProjBatched) {
        try {
            const platform::ml::DictionaryFeatureProvider batch{
                {"encoder_proj", zeros({1, models.jointNoEncProjBatchedK, projectionWidth}, MultiArrayDataType::Float32)},
                {"decoder", decoderStep}};
            runIgnoringFailure(*models.jointNoEncProjBatched, batch,
                               jointNoEncProjBatchedPredictionOptions_.value_or(platform::ml::PredictionOptions{}));
        } catch (const std::exception&) {
        }
    }
    logger_.info("Model warm-up complete");
}

}  // namespace kestrune::asr
