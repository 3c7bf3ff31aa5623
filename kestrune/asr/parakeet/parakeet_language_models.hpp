// A language-specific Parakeet transducer model set, described by a traits type with static
// members: blankId (int64), repo (Repo), displayName, logCategory, preprocessorFile, encoderFile,
// decoderFile, vocabularyFile (strings), jointFile (optional string), hasEncoderVariants (bool)
// and fp32EncoderFile (optional string). Downloads, checks and loads itself through the model
// hub with its one repair of a broken cache.
//
//   auto models = ParakeetLanguageModels<MyConfig>::downloadAndLoad(std::nullopt, true);
#pragma once

#include <filesystem>
#include <stdexcept>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_tree.hpp"

namespace kestrune::asr {

template <typename Config>
struct ParakeetLanguageModels {
    std::shared_ptr<platform::ml::Model> preprocessor;
    std::shared_ptr<platform::ml::Model> encoder;
    std::shared_ptr<platform::ml::Model> decoder;
    std::shared_ptr<platform::ml::Model> joint;  // null when the set has no joint model
    platform::ml::ModelConfiguration configuration;
    std::map<std::int64_t, std::string> vocabulary;
    std::int64_t blankId = Config::blankId;

    static platform::ml::ModelConfiguration defaultConfiguration() { return AsrModels::defaultConfiguration(); }
    static std::filesystem::path defaultCacheDirectory() {
        return MLModelConfigurationUtils::defaultModelsDirectory(Config::repo);
    }

    // `from` is the repository's own folder; its parent is the models root.
    static ParakeetLanguageModels load(const std::filesystem::path& from, bool useInt8Encoder,
                                       const std::optional<platform::ml::ModelConfiguration>& given = std::nullopt,
                                       const DownloadProgressHandler& progressHandler = {}) {
        const AppLogger logger(Config::logCategory);
        logger.info("Loading " + std::string(Config::displayName) + " models from: " + from.string());
        ParakeetLanguageModels models;
        models.configuration = given.value_or(defaultConfiguration());
        const auto encoderFile = chosenEncoder(useInt8Encoder);
        std::vector<std::string> names{Config::preprocessorFile, encoderFile, Config::decoderFile};
        if (Config::jointFile) names.push_back(*Config::jointFile);
        const auto loaded = ModelHub::loadModels(Config::repo, names, from.parent_path(),
                                                 models.configuration.computeUnits, std::nullopt,
                                                 DownloadConfig::defaultConfig(), progressHandler);
        auto take = [&](const std::string& name) -> std::shared_ptr<platform::ml::Model> {
            auto found = loaded.find(name);
            return found == loaded.end() ? nullptr : found->second;
        };
        models.preprocessor = take(Config::preprocessorFile);
        models.encoder = take(encoderFile);
        models.decoder = take(Config::decoderFile);
        if (!models.preprocessor || !models.encoder || !models.decoder)
            throw AsrModelsError::loadingFailed("Failed to load " + std::string(Config::displayName) +
                                                " models (preprocessor, encoder, or decoder missing)");
        if (Config::jointFile) {
            models.joint = take(*Config::jointFile);
            if (!models.joint)
                throw AsrModelsError::loadingFailed("Failed to load " + std::string(Config::displayName) +
                                                    " joint model");
        }
        const std::string word = !Config::hasEncoderVariants                  ? "default"
                                 : encoderFile == std::string(Config::encoderFile) ? "int8"
                                                                               : "fp32";
        logger.info("Loaded preprocessor, encoder (" + word + "), decoder" + (models.joint ? ", and joint" : ""));
        models.vocabulary = loadVocabulary(from);
        logger.info("Successfully loaded " + std::string(Config::displayName) + " models with " +
                    std::to_string(models.vocabulary.size()) + " tokens");
        return models;
    }

    // With `force` only the repository's folder in the models root is deleted first, never a
    // folder the caller names.
    static std::filesystem::path download(const std::optional<std::filesystem::path>& to, bool useInt8Encoder,
                                          bool downloadBothEncoders, bool force,
                                          const DownloadProgressHandler& progressHandler = {}) {
        const AppLogger logger(Config::logCategory);
        const auto target = to.value_or(defaultCacheDirectory());
        logger.info("Preparing " + std::string(Config::displayName) + " models at: " + target.string());
        const auto root = target.parent_path();
        if (force) {
            const auto folder = root / Repo(Config::repo).folderName();
            std::error_code error;
            std::filesystem::remove_all(folder, error);
            if (error) throw std::filesystem::filesystem_error("Failed to remove the model folder", folder, error);
        } else if (modelsExist(target)) {
            logger.info(std::string(Config::displayName) + " models already present at: " + target.string());
            return target;
        }
        const auto chosen = chosenEncoder(useInt8Encoder);
        std::vector<std::string> names{Config::preprocessorFile, Config::decoderFile, chosen};
        if (Config::hasEncoderVariants && downloadBothEncoders && Config::fp32EncoderFile) {
            const std::string other =
                chosen == std::string(Config::encoderFile) ? *Config::fp32EncoderFile : Config::encoderFile;
            if (other != chosen) names.push_back(other);
        }
        if (Config::jointFile) names.push_back(*Config::jointFile);
        ModelHub::loadModels(Config::repo, names, root, platform::ml::ComputeUnits::cpuAndNeuralEngine, std::nullopt,
                             DownloadConfig::defaultConfig(), progressHandler);
        logger.info("Successfully downloaded " + std::string(Config::displayName) + " models");
        return target;
    }

    static ParakeetLanguageModels downloadAndLoad(
        const std::optional<std::filesystem::path>& to, bool useInt8Encoder,
        const std::optional<platform::ml::ModelConfiguration>& configuration = std::nullopt,
        const DownloadProgressHandler& progressHandler = {}) {
        const auto folder = download(to, useInt8Encoder, false, false, progressHandler);
        return load(folder, useInt8Encoder, configuration, progressHandler);
    }

    static bool modelsExist(const std::filesystem::path& folder) {
        std::error_code error;
        const auto has = [&](const std::string& name) { return std::filesystem::exists(folder / name, error); };
        if (Config::hasEncoderVariants && Config::fp32EncoderFile) {
            if (!has(Config::encoderFile) && !has(*Config::fp32EncoderFile)) return false;
        } else if (!has(Config::encoderFile)) {
            return false;
        }
        if (!has(Config::preprocessorFile) || !has(Config::decoderFile)) return false;
        if (Config::jointFile && !has(*Config::jointFile)) return false;
        return has(Config::vocabularyFile);
    }

private:
    static std::string chosenEncoder(bool useInt8Encoder) {
        if (Config::hasEncoderVariants && !useInt8Encoder && Config::fp32EncoderFile) return *Config::fp32EncoderFile;
        return Config::encoderFile;
    }

    static std::map<std::int64_t, std::string> loadVocabulary(const std::filesystem::path& folder) {
        const auto path = folder / Config::vocabularyFile;
        if (!std::filesystem::exists(path)) throw AsrModelsError::modelNotFound("vocab.json", path);
        const auto text = platform::readTextFile(path);
        std::map<std::int64_t, std::string> vocabulary;
        try {
            vocabulary = vocabularyFromJson(platform::parseJsonTree(text));
        } catch (const std::invalid_argument& error) {
            throw AsrModelsError::loadingFailed(path.string() + ": " + error.what());
        } catch (const std::exception&) {
            throw AsrModelsError::loadingFailed("Failed to parse vocab.json - expected array or dictionary format");
        }
        AppLogger(Config::logCategory)
            .info("Loaded " + std::string(Config::displayName) + " vocabulary with " +
                  std::to_string(vocabulary.size()) + " tokens from " + path.string());
        return vocabulary;
    }
};

}  // namespace kestrune::asr
