#include "kestrune/asr/parakeet/sliding_window/custom_vocabulary/word_spotting/ctc_models.hpp"

#include <exception>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models_error.hpp"
#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/json_file.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;

const std::string melFile(ModelNames::CTC::melSpectrogramPath);
const std::string encoderFile(ModelNames::CTC::audioEncoderPath);
const std::string vocabularyFile(ModelNames::CTC::vocabularyPath);

const AppLogger& ctcModelsLogger() {
    static const AppLogger instance("CtcModels");
    return instance;
}

platform::ml::ModelConfiguration loadConfiguration() {
    auto configuration = MLModelConfigurationUtils::defaultConfiguration(ComputeUnits::cpuAndNeuralEngine);
    configuration.allowLowPrecisionAccumulationOnGPU = true;
    return configuration;
}

// The vocabulary is read by path after both models: the folder must still be the one they came from.
void requireSameFolder(const FolderIdentity& identity, const fs::path& folder) {
    if (!identity.isStillNamed()) throw AsrModelsError::folderReplaced(folder);
}

// A stored model that will not load as it is (a package under the compiled name) is compiled
// first; that error is the one passed on.
std::shared_ptr<platform::ml::Model> loadDirectly(const fs::path& folder, const std::string& file, const std::string& name,
                                                  const platform::ml::ModelConfiguration& configuration) {
    const fs::path path = folder / file;
    if (!fs::exists(path)) throw AsrModelsError::modelNotFound(name, path);
    try {
        auto model = platform::ml::Model::load(path, configuration);
        ctcModelsLogger().info("Loaded " + name + " directly from: " + path.string());
        return model;
    } catch (const std::exception&) {
        ctcModelsLogger().info("Direct load failed, attempting compilation...");
    }
    return platform::ml::Model::withCompiledPackage(
        path, [&](const fs::path& compiled) { return platform::ml::Model::load(compiled, configuration); });
}

}  // namespace

const std::vector<CtcModelVariant>& allCtcModelVariants() {
    static const std::vector<CtcModelVariant> variants = {CtcModelVariant::ctc110m, CtcModelVariant::ctc06b};
    return variants;
}

std::string_view rawValue(CtcModelVariant variant) { return variant == CtcModelVariant::ctc110m ? "ctc110m" : "ctc06b"; }

std::optional<CtcModelVariant> ctcModelVariant(std::string_view raw) {
    for (const auto variant : allCtcModelVariants())
        if (rawValue(variant) == raw) return variant;
    return std::nullopt;
}

std::string_view displayName(CtcModelVariant variant) {
    return variant == CtcModelVariant::ctc110m ? "Parakeet CTC 110M (hybrid)" : "Parakeet CTC 0.6B (pure)";
}

Repo repo(CtcModelVariant variant) {
    return variant == CtcModelVariant::ctc110m ? Repo::parakeetCtc110m : Repo::parakeetCtc06b;
}

fs::path CtcModels::defaultCacheDirectory(CtcModelVariant variant) {
    return MLModelConfigurationUtils::defaultModelsDirectory(repo(variant));
}

bool CtcModels::modelsExist(const fs::path& folder) {
    for (const auto& name : ModelNames::CTC::requiredModels())
        if (!fs::exists(folder / std::string(name))) return false;
    return fs::exists(folder / vocabularyFile);
}

std::map<std::int64_t, std::string> CtcModels::loadVocabulary(const fs::path& folder) {
    const fs::path path = folder / vocabularyFile;
    if (!fs::exists(path)) throw AsrModelsError::modelNotFound(vocabularyFile, path);
    const auto document = readJsonFile(path);
    // A vocabulary that is no map of pieces would leave the spotter without text: refuse it.
    const auto unexpected = [&] { return AsrModelsError::loadingFailed("CTC vocabulary has unexpected format: " + path.string()); };
    if (!document.is_object()) throw unexpected();
    for (const auto& [key, piece] : document.items())
        if (!piece.is_string()) throw unexpected();
    std::map<std::int64_t, std::string> vocabulary;
    try {
        vocabulary = idKeyedPieces(document);
    } catch (const std::invalid_argument& error) {
        throw AsrModelsError::loadingFailed("CTC vocabulary has unexpected format: " + path.string() + ": " + error.what());
    }
    ctcModelsLogger().info("Loaded CTC vocabulary with " + std::to_string(vocabulary.size()) + " tokens from " + path.string());
    return vocabulary;
}

fs::path CtcModels::download(const std::optional<fs::path>& to, CtcModelVariant variant, bool force) {
    const fs::path target = to.value_or(defaultCacheDirectory(variant));
    ctcModelsLogger().info("Preparing CTC models (" + std::string(displayName(variant)) + ") at: " + target.string());
    const fs::path root = target.parent_path();
    if (force) {
        fs::remove_all(root / repo(variant).folderName());
    } else if (modelsExist(target)) {
        ctcModelsLogger().info("CTC models already present at: " + target.string());
        return target;
    }
    for (const auto& name : {melFile, encoderFile})
        ModelHub::loadModels(repo(variant), {name}, root, ComputeUnits::cpuAndNeuralEngine);
    ctcModelsLogger().info("Successfully downloaded CTC models (" + std::string(displayName(variant)) + ")");
    return target;
}

CtcModels CtcModels::load(const fs::path& folder, CtcModelVariant variant) {
    ctcModelsLogger().info("Loading CTC models (" + std::string(displayName(variant)) + ") from: " + folder.string());
    const auto configuration = loadConfiguration();
    // The vocabulary is read within each load attempt: the recovery's download puts a new folder in
    // place, and the models of one attempt go only with a vocabulary read while that folder stood.
    // A folder replaced meanwhile fails the attempt; the vocabulary's own errors are passed on as
    // they are, after the load.
    std::map<std::int64_t, std::string> vocabulary;
    std::exception_ptr vocabularyError;
    auto loaded = ModelHub::loadModels(repo(variant), {melFile, encoderFile}, folder.parent_path(), configuration.computeUnits,
                                       std::nullopt, DownloadConfig::defaultConfig(), {}, {},
                                       [&](const ModelHub::Models&, const FolderIdentity& identity) {
                                           vocabularyError = nullptr;
                                           try {
                                               vocabulary = loadVocabulary(folder);
                                           } catch (...) {
                                               vocabularyError = std::current_exception();
                                           }
                                           requireSameFolder(identity, folder);
                                       });
    if (vocabularyError) std::rethrow_exception(vocabularyError);
    const auto mel = loaded.find(melFile), encoder = loaded.find(encoderFile);
    if (mel == loaded.end() || encoder == loaded.end())
        throw AsrModelsError::loadingFailed("Failed to load CTC MelSpectrogram or AudioEncoder models");
    CtcModels models{mel->second, encoder->second, configuration, std::move(vocabulary), variant};
    ctcModelsLogger().info("Successfully loaded CTC models (" + std::string(displayName(variant)) + ") and vocabulary");
    return models;
}

CtcModels CtcModels::downloadAndLoad(const std::optional<fs::path>& to, CtcModelVariant variant) {
    return load(download(to, variant, false), variant);
}

CtcModels CtcModels::loadDirect(const fs::path& folder, CtcModelVariant variant) {
    ctcModelsLogger().info("Loading CTC models directly from: " + folder.string());
    const FolderIdentity identity(folder);
    const auto configuration = loadConfiguration();
    auto mel = loadDirectly(folder, melFile, std::string(ModelNames::CTC::melSpectrogram), configuration);
    auto encoder = loadDirectly(folder, encoderFile, std::string(ModelNames::CTC::audioEncoder), configuration);
    ctcModelsLogger().info("CTC models loaded with computeUnits: " + computeUnitsName(configuration.computeUnits));
    CtcModels models{std::move(mel), std::move(encoder), configuration, loadVocabulary(folder), variant};
    requireSameFolder(identity, folder);
    ctcModelsLogger().info("Successfully loaded CTC models directly (" + std::to_string(models.vocabulary.size()) +
                  " vocab tokens)");
    return models;
}

}  // namespace kestrune::asr
