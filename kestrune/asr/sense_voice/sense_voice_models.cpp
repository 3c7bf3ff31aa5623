#include "kestrune/asr/sense_voice/sense_voice_models.hpp"

#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/asr/shared/model_lookup.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/asr_error.hpp"
#include "kestrune/shared/download/model_cache.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/repo.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
namespace SenseVoiceNames = ModelNames::SenseVoice;
using platform::ml::ComputeUnits;

const AppLogger& senseVoiceModelsLogger() {
    static const AppLogger instance("SenseVoiceModels");
    return instance;
}

std::string_view encoderName(SenseVoiceEncoderPrecision precision) {
    switch (precision) {
    case SenseVoiceEncoderPrecision::fp16: return SenseVoiceNames::encoder;
    case SenseVoiceEncoderPrecision::int8: return SenseVoiceNames::encoderInt8;
    case SenseVoiceEncoderPrecision::fp32: return SenseVoiceNames::encoderFp32;
    }
    return SenseVoiceNames::encoder;
}

}  // namespace

int SenseVoiceConfig::pickBucket(int frames) {
    for (const int bucket : buckets)
        if (bucket >= frames) return bucket;
    return 1800;
}

std::string_view rawValue(SenseVoiceEncoderPrecision precision) {
    switch (precision) {
    case SenseVoiceEncoderPrecision::fp16: return "fp16";
    case SenseVoiceEncoderPrecision::int8: return "int8";
    case SenseVoiceEncoderPrecision::fp32: return "fp32";
    }
    return "fp16";
}

std::optional<SenseVoiceEncoderPrecision> senseVoiceEncoderPrecision(std::string_view raw) {
    for (const auto precision :
         {SenseVoiceEncoderPrecision::fp16, SenseVoiceEncoderPrecision::int8, SenseVoiceEncoderPrecision::fp32})
        if (rawValue(precision) == raw) return precision;
    return std::nullopt;
}

fs::path SenseVoiceModels::defaultDirectory() { return modelsRootDirectory() / Repo(Repo::senseVoiceSmall).folderName(); }

std::set<std::string> SenseVoiceModels::requiredFiles(SenseVoiceEncoderPrecision precision) {
    return ModelNames::names({SenseVoiceNames::preprocessorFile, std::string(encoderName(precision)) + ".mlmodelc", SenseVoiceNames::vocabularyFile});
}

bool SenseVoiceModels::modelsExist(const fs::path& at, SenseVoiceEncoderPrecision precision) {
    return ModelCache::incompleteFiles(at, requiredFiles(precision)).empty();
}

SenseVoiceModels SenseVoiceModels::downloadAndLoad(SenseVoiceEncoderPrecision precision,
                                                   const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    const auto folder = defaultDirectory();
    return ModelHub::loadWithRecovery(
        Repo::senseVoiceSmall, modelsRootDirectory(), requiredFiles(precision), std::string(rawValue(precision)),
        DownloadConfig::defaultConfig(), progressHandler, [&] { return load(folder, precision); }, stop);
}

fs::path SenseVoiceModels::download(SenseVoiceEncoderPrecision precision, bool force,
                                    const DownloadProgressHandler& progressHandler, std::stop_token stop) {
    return downloadModelSet(Repo::senseVoiceSmall, std::string(rawValue(precision)),
                            force, [&](const fs::path& folder) { return modelsExist(folder, precision); }, "SenseVoice",
                            "Downloading SenseVoice models from the model hub...", senseVoiceModelsLogger(), progressHandler, stop);
}

SenseVoiceModels SenseVoiceModels::load(const fs::path& from, SenseVoiceEncoderPrecision precision) {
    const auto cpuOnly = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuOnly);
    const auto encoderUnits =
        precision == SenseVoiceEncoderPrecision::fp32 ? ComputeUnits::all : ComputeUnits::cpuAndNeuralEngine;
    const FolderIdentity identity(from);
    SenseVoiceModels models;
    models.preprocessor = loadRequiredModel(from, std::string(SenseVoiceNames::preprocessor), cpuOnly, "SenseVoice");
    models.encoder = loadRequiredModel(from, std::string(encoderName(precision)),
                                       MLModelConfigurationUtils::defaultConfiguration(encoderUnits), "SenseVoice");
    models.vocabulary = readIdVocabulary(from / SenseVoiceNames::vocabularyFile);
    requireFolderUnreplaced(identity, from);
    models.vocabularyGaps = std::make_shared<const platform::ml::VocabularyGaps>(
        std::string(SenseVoiceNames::vocabularyFile), [](const std::string& text) { senseVoiceModelsLogger().warning(text); });
    models.vocabularyGaps->noteCoverage(platform::ml::declaredTokenCount(*models.encoder, "ctc_logits"), models.vocabulary);
    senseVoiceModelsLogger().info("Loaded SenseVoice (encoder: " + std::string(rawValue(precision)) +
                  ", vocab: " + std::to_string(models.vocabulary.size()) + ")");
    return models;
}

}  // namespace kestrune::asr
