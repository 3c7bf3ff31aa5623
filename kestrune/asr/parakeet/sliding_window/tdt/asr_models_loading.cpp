// Downloading, loading and checking a transducer model set. Every operation but loadLocal works
// on the version's own folder beside the folder it is given.
#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "kestrune/asr/shared/id_vocabulary.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/folder_identity.hpp"
#include "kestrune/shared/model_registry.hpp"
#include "kestrune/shared/strict_integer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::asr {
namespace {

namespace fs = std::filesystem;
using platform::ml::ComputeUnits;

const AppLogger& asrModelsLogger() {
    static const AppLogger instance("AsrModels");
    return instance;
}


std::optional<std::string> variantOf(AsrModelVersion version, ParakeetEncoderPrecision precision) {
    if (version != AsrModelVersion::v3) return std::nullopt;
    return std::string(rawValue(precision));
}

std::shared_ptr<platform::ml::Model> found(const ModelHub::Models& models, const std::string& name) {
    auto it = models.find(name);
    return it == models.end() ? nullptr : it->second;
}

std::shared_ptr<platform::ml::Model> openModel(const fs::path& path, ComputeUnits units, bool lowPrecision = false) {
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = units;
    configuration.allowLowPrecisionAccumulationOnGPU = lowPrecision;
    return platform::ml::Model::load(path, configuration);
}

const std::string preprocessorFile(ModelNames::ASR::preprocessorFile);
const std::string ctcHeadFile(ModelNames::ASR::ctcHeadFile);

}  // namespace

std::map<std::int64_t, std::string> vocabularyFromJson(const nlohmann::json& json) {
    std::map<std::int64_t, std::string> vocabulary;
    const auto unexpected = [] { return AsrModelsError::loadingFailed("Vocabulary file has unexpected format"); };
    if (json.is_array()) {
        std::int64_t id = 0;
        for (const auto& piece : json) {
            if (!piece.is_string()) throw unexpected();
            vocabulary[id++] = piece.get<std::string>();
        }
        return vocabulary;
    }
    if (!json.is_object()) throw unexpected();
    for (const auto& [key, piece] : json.items())
        if (!piece.is_string()) throw unexpected();
    return idKeyedPieces(json);
}

std::map<std::int64_t, std::string> AsrModels::parseVocabulary(const fs::path& path) {
    if (!fs::exists(path)) {
        asrModelsLogger().warning("Vocabulary file not found at " + path.string() +
                         ". Please ensure the vocab file is downloaded with the models.");
        throw AsrModelsError::modelNotFound(path.filename().string(), path);
    }
    std::map<std::int64_t, std::string> vocabulary;
    try {
        vocabulary = vocabularyFromJson(platform::parseJsonTree(platform::readTextFile(path)));
    } catch (const AsrModelsError&) {
        throw AsrModelsError::loadingFailed("Vocabulary file has unexpected format: " + path.string());
    } catch (const std::exception& error) {
        asrModelsLogger().error("Failed to load or parse vocabulary file at " + path.string() + ": " + error.what());
        throw AsrModelsError::loadingFailed("Vocabulary parsing failed: " + path.string() + ": " + error.what());
    }
    asrModelsLogger().info("Loaded vocabulary with " + std::to_string(vocabulary.size()) + " tokens from " + path.string());
    return vocabulary;
}

std::shared_ptr<const platform::ml::VocabularyGaps> AsrModels::vocabularyGapsFor(AsrModelVersion version) {
    return std::make_shared<const platform::ml::VocabularyGaps>(
        getModelFileNames(version, ParakeetEncoderPrecision::int8).vocabulary,
        [](const std::string& text) { asrModelsLogger().warning(text); });
}

bool AsrModels::modelsExist(const fs::path& folder, AsrModelVersion version, ParakeetEncoderPrecision precision) {
    const auto modelFolder = repoPath(folder, version);
    std::error_code error;
    for (const auto& name : getRequiredModels(version, precision))
        if (!fs::exists(modelFolder / name, error)) return false;
    return fs::exists(modelFolder / getModelFileNames(version, precision).vocabulary, error);
}

bool AsrModels::modelsExist(const fs::path& folder) {
    std::string path = folder.string();
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    for (auto version : {AsrModelVersion::tdtCtc110m, AsrModelVersion::v2, AsrModelVersion::v3, AsrModelVersion::redux,
                         AsrModelVersion::ultra, AsrModelVersion::phonon2, AsrModelVersion::tdtJa})
        if (path.find(repo(version).folderName()) != std::string::npos)
            return modelsExist(folder, version, ParakeetEncoderPrecision::int8);
    return modelsExist(folder, AsrModelVersion::v3, ParakeetEncoderPrecision::int8);
}

AsrModels AsrModels::load(const fs::path& folder, const Configuration& given, AsrModelVersion version,
                          ParakeetEncoderPrecision precision, EncoderUnits encoderComputeUnits,
                          const DownloadProgressHandler& progressHandler) {
    checkPlatformSupport(version);
    asrModelsLogger().info("Loading ASR models from: " + folder.string());
    const auto configuration = given.value_or(defaultConfiguration());
    const auto root = repoPath(folder, version).parent_path();
    const auto files = getModelFileNames(version, precision);
    const auto variant = variantOf(version, precision);
    const auto versionRepo = repo(version);
    AsrModels models;
    for (int pass = 0;; ++pass) {
        models = AsrModels{};
        // Each group is a load of its own, each model read through a handle of its own and the
        // vocabulary by path: every group's folder must still be the one named once the vocabulary is
        // read. A group whose repair fetched the folder again leaves the groups before it with models
        // of the folder it deleted, so the set is loaded once more.
        std::vector<FolderIdentity> sets;
        const auto afterGroup = [&](const ModelHub::Models&, const FolderIdentity& identity) { sets.push_back(identity); };
        auto group = [&](const std::string& file, ComputeUnits units) {
            const auto loaded = ModelHub::loadModels(versionRepo, {file}, root, units, variant,
                                                     DownloadConfig::defaultConfig(), progressHandler, {}, afterGroup);
            if (loaded.contains(file)) asrModelsLogger().info("Loaded " + file + " with compute units: " + computeUnitsName(units));
            return found(loaded, file);
        };
        models.configuration = configuration;
        models.version = version;
        if (hasFusedEncoder(version)) {
            models.preprocessor = group(preprocessorFile, configuration.computeUnits);
        } else {
            models.preprocessor = group(preprocessorFile, ComputeUnits::cpuOnly);
            models.encoder = group(files.encoder, encoderComputeUnits.value_or(configuration.computeUnits));
        }
        if (!models.preprocessor) throw AsrModelsError::loadingFailed("Failed to load preprocessor model");
        if (!hasFusedEncoder(version) && !models.encoder)
            throw AsrModelsError::loadingFailed("Failed to load encoder model (required for split frontend)");
        models.decoder = found(ModelHub::loadModels(versionRepo, {files.decoder}, root, configuration.computeUnits,
                                                    variant, DownloadConfig::defaultConfig(), progressHandler, {}, afterGroup),
                               files.decoder);
        if (!models.decoder) throw AsrModelsError::loadingFailed("Failed to load decoder model");
        models.joint = found(ModelHub::loadModels(versionRepo, {files.joint}, root, configuration.computeUnits, variant,
                                                  DownloadConfig::defaultConfig(), progressHandler, {}, afterGroup),
                             files.joint);
        if (!models.joint)
            throw AsrModelsError::loadingFailed(
                "Failed to load joint model " + files.joint +
                (isV3Family(version) ? " (required for v3; delete the models directory to force a fresh download)" : ""));
        asrModelsLogger().info("Loaded " + files.joint);

        if (version == AsrModelVersion::tdtCtc110m) {
            // The CTC head is optional: no failure of it, cancellation included, fails the load.
            const auto localHead = repoPath(folder, version) / ctcHeadFile;
            if (fs::exists(localHead)) {
                try {
                    models.ctcHead = openModel(localHead, configuration.computeUnits);
                    asrModelsLogger().info("[Beta] Loaded CTC head model from local directory");
                } catch (const std::exception&) {
                    asrModelsLogger().warning("CTC head model found but failed to load: " + localHead.string());
                }
            }
            if (!models.ctcHead) {
                try {
                    models.ctcHead = found(ModelHub::loadModels(Repo::parakeetCtc110m, {ctcHeadFile}, root,
                                                                configuration.computeUnits, std::nullopt,
                                                                DownloadConfig::defaultConfig(), progressHandler),
                                           ctcHeadFile);
                    if (models.ctcHead) asrModelsLogger().info("[Beta] Loaded CTC head model from hub repo");
                } catch (const std::exception& error) {
                    asrModelsLogger().warning(std::string("CTC head model not available: ") + error.what());
                }
            }
        }
        models.vocabulary = parseVocabulary(repoPath(folder, version) / files.vocabulary);
        // Every id below the blank is one the decoder may pick.
        models.vocabularyGaps = vocabularyGapsFor(version);
        models.vocabularyGaps->noteCoverage(blankId(version), models.vocabulary);
        const bool oneSet = std::all_of(sets.begin(), sets.end(), [](const FolderIdentity& set) { return set.isStillNamed(); });
        if (oneSet) break;
        if (pass == 1) throw AsrModelsError::folderReplaced(repoPath(folder, version));
    }
    asrModelsLogger().info("Successfully loaded all ASR models with optimized compute units");
    return models;
}

fs::path AsrModels::download(const std::optional<fs::path>& to, bool force, AsrModelVersion version,
                             ParakeetEncoderPrecision precision, const DownloadProgressHandler& progressHandler) {
    checkPlatformSupport(version);
    const auto target = to.value_or(defaultCacheDirectory(version));
    asrModelsLogger().info("Downloading ASR models to: " + target.string());
    const auto modelFolder = repoPath(target, version);
    if (force) {
        // Only the folder the files go to; a folder the caller names may hold anything.
        std::error_code error;
        fs::remove_all(modelFolder, error);
        if (error) throw fs::filesystem_error("Failed to remove the model folder", modelFolder, error);
    } else if (modelsExist(target, version, precision)) {
        asrModelsLogger().info("ASR models already present at: " + target.string());
        return target;
    }
    const auto files = getModelFileNames(version, precision);
    std::vector<std::pair<std::string, ComputeUnits>> entries{{preprocessorFile, hasFusedEncoder(version)
                                                                                     ? ComputeUnits::cpuAndNeuralEngine
                                                                                     : ComputeUnits::cpuOnly}};
    if (!hasFusedEncoder(version)) entries.emplace_back(files.encoder, ComputeUnits::cpuAndNeuralEngine);
    entries.emplace_back(files.decoder, ComputeUnits::cpuAndNeuralEngine);
    entries.emplace_back(files.joint, ComputeUnits::cpuAndNeuralEngine);
    for (const auto& [file, units] : entries)
        ModelHub::loadModels(repo(version), {file}, modelFolder.parent_path(), units, variantOf(version, precision),
                             DownloadConfig::defaultConfig(), progressHandler);
    ensureVocabularyDownloaded(version, precision, target);
    asrModelsLogger().info("Successfully downloaded ASR models");
    return target;
}

void AsrModels::ensureVocabularyDownloaded(AsrModelVersion version, ParakeetEncoderPrecision precision,
                                           const fs::path& targetDir) {
    const auto fileName = getModelFileNames(version, precision).vocabulary;
    const auto path = repoPath(targetDir, version) / fileName;
    if (fs::exists(path)) return;
    asrModelsLogger().info("Vocabulary " + fileName + " missing after model download; fetching directly");
    const auto url = ModelRegistry::baseURL() + "/" + ModelRegistry::mapRepoPath(repo(version).remotePath()) +
                     "/resolve/main/" + fileName;
    const auto data = ModelHub::fetchFile(url, fileName, 4, 1.0);
    fs::create_directories(path.parent_path());
    platform::writeFileAtomically(path, data);
    asrModelsLogger().info("Downloaded vocabulary " + fileName + " (" + std::to_string(data.size() / 1024) + " KB)");
}

AsrModels AsrModels::downloadAndLoad(const std::optional<fs::path>& to, const Configuration& configuration,
                                     AsrModelVersion version, ParakeetEncoderPrecision precision,
                                     EncoderUnits encoderComputeUnits, const DownloadProgressHandler& progressHandler) {
    const auto folder = download(to, false, version, precision, progressHandler);
    return load(folder, configuration, version, precision, encoderComputeUnits, progressHandler);
}

AsrModels AsrModels::loadFromCache(const Configuration& configuration, AsrModelVersion version,
                                   EncoderUnits encoderComputeUnits, const DownloadProgressHandler& progressHandler) {
    return load(defaultCacheDirectory(version), configuration, version, ParakeetEncoderPrecision::int8,
                encoderComputeUnits, progressHandler);
}

AsrModels AsrModels::loadWithAutoRecovery(const std::optional<fs::path>& folder, const Configuration& configuration,
                                          EncoderUnits encoderComputeUnits,
                                          const DownloadProgressHandler& progressHandler) {
    return load(folder.value_or(defaultCacheDirectory(AsrModelVersion::v3)), configuration, AsrModelVersion::v3,
                ParakeetEncoderPrecision::int8, encoderComputeUnits, progressHandler);
}

AsrModels AsrModels::loadLocal(const fs::path& folder, AsrModelVersion version, const Configuration& given,
                               ParakeetEncoderPrecision precision, EncoderUnits encoderComputeUnits) {
    checkPlatformSupport(version);
    const auto configuration = given.value_or(defaultConfiguration());
    const auto files = getModelFileNames(version, precision);
    const FolderIdentity identity(folder);
    AsrModels models;
    models.configuration = configuration;
    models.version = version;
    models.vocabulary = parseVocabulary(folder / files.vocabulary);
    for (std::int64_t id = 0; id < blankId(version); ++id)
        if (!models.vocabulary.contains(id))
            throw AsrModelsError::loadingFailed("Local vocabulary must contain every token before the blank ID");
    models.vocabularyGaps = vocabularyGapsFor(version);

    const bool lowPrecision = configuration.allowLowPrecisionAccumulationOnGPU;
    auto component = [&](const std::string& file, ComputeUnits units) {
        const auto path = folder / file;
        if (!fs::exists(path)) throw AsrModelsError::modelNotFound(file, path);
        return openModel(path, units, lowPrecision);
    };
    if (!hasFusedEncoder(version))
        models.encoder = component(files.encoder, encoderComputeUnits.value_or(configuration.computeUnits));
    if (fs::exists(folder / ctcHeadFile)) models.ctcHead = component(ctcHeadFile, configuration.computeUnits);
    models.preprocessor = component(preprocessorFile, hasFusedEncoder(version) ? configuration.computeUnits
                                                                               : ComputeUnits::cpuOnly);
    models.decoder = component(files.decoder, configuration.computeUnits);
    models.joint = component(files.joint, configuration.computeUnits);
    if (!identity.isStillNamed()) throw AsrModelsError::folderReplaced(folder);
    return models;
}

bool AsrModels::isModelValid(AsrModelVersion version, ParakeetEncoderPrecision precision) {
    const auto folder = defaultCacheDirectory(version);
    if (!modelsExist(folder, version, precision)) {
        asrModelsLogger().info("Model validation failed: model files not found");
        return false;
    }
    const auto files = getModelFileNames(version, precision);
    std::vector<std::pair<std::string, std::string>> checks{{"Preprocessor", preprocessorFile}};
    if (!hasFusedEncoder(version)) checks.emplace_back("Encoder", files.encoder);
    checks.emplace_back("Decoder", files.decoder);
    checks.emplace_back("Joint", files.joint);
    for (const auto& [label, file] : checks) {
        try {
            openModel(repoPath(folder, version) / file, ComputeUnits::cpuOnly);
        } catch (const std::exception& error) {
            asrModelsLogger().error("Model validation failed: " + label + " - " + error.what());
            return false;
        }
    }
    return true;
}

}  // namespace kestrune::asr
