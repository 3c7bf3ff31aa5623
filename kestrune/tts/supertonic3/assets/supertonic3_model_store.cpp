#include "kestrune/tts/supertonic3/assets/supertonic3_model_store.hpp"

#include <chrono>

#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_resource_downloader.hpp"
#include "kestrune/tts/supertonic3/supertonic3_error.hpp"
#include "platform/base/number_description.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune::tts {

namespace {

using platform::ml::ComputeUnits;
using platform::ml::ModelConfiguration;
namespace Names = ModelNames::Supertonic3;

std::string quantizedName(const Supertonic3VectorEstimator& option, std::optional<int> bucket) {
    return Names::vectorEstimatorFileFor(rawValue(option.quantization), bucket);
}

}  // namespace

Supertonic3ModelStore::Supertonic3ModelStore(std::optional<std::filesystem::path> directory, ComputeUnits computeUnits,
                                             Supertonic3VectorEstimator vectorEstimator)
    : directory_(std::move(directory)), computeUnits_(computeUnits), veOption_(vectorEstimator) {}

void Supertonic3ModelStore::loadIfNeeded() {
    if (loaded(&Supertonic3ModelStore::textEncoderModel_)) return;
    const std::filesystem::path folder =
        Supertonic3ResourceDownloader::ensureModels(directory_, veOption_.downloadVariant());
    {
        std::lock_guard guard(lock_);
        repoDirectory_ = folder;
    }
    const std::filesystem::path configFile = folder / std::string(Names::configFile);
    std::error_code probe;
    if (std::filesystem::exists(configFile, probe)) {
        try {
            const Supertonic3Config decoded = Supertonic3Config::decode(platform::readTextFile(configFile));
            std::lock_guard guard(lock_);
            config_ = decoded;
        } catch (const std::exception& error) {
            logger_.warning(std::string("Failed to decode tts.json (") + error.what() + "); using compile-time defaults");
        }
    }

    logger_.info("Loading Supertonic-3 CoreML models from " + folder.string() + "\u2026");
    const auto start = std::chrono::steady_clock::now();
    ModelConfiguration configuration;
    configuration.computeUnits = computeUnits_;
    assign(&Supertonic3ModelStore::textEncoderModel_, load(folder, std::string(Names::textEncoderFile), configuration));
    assign(&Supertonic3ModelStore::durationPredictorModel_,
           load(folder, std::string(Names::durationPredictorFile), configuration));
    assign(&Supertonic3ModelStore::vocoderModel_, load(folder, std::string(Names::vocoderFile), configuration));
    switch (veOption_.kind) {
        case Supertonic3VectorEstimator::Kind::aneBucketed: break;  // buckets load on first use
        case Supertonic3VectorEstimator::Kind::dynamic: {
            ModelConfiguration dynamic;
            dynamic.computeUnits = computeUnits_ == ComputeUnits::cpuOnly ? ComputeUnits::cpuOnly : ComputeUnits::cpuAndGPU;
            assign(&Supertonic3ModelStore::vectorEstimatorModel_, load(folder, quantizedName(veOption_, std::nullopt), dynamic));
            break;
        }
        case Supertonic3VectorEstimator::Kind::fp16Dynamic:
            assign(&Supertonic3ModelStore::vectorEstimatorModel_,
                   load(folder, std::string(Names::vectorEstimatorFile), configuration));
            break;
    }
    logger_.info("Supertonic-3 models loaded in " + platform::fixedText(secondsSince(start), 2) + "s");
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::load(const std::filesystem::path& repoDir,
                                                                 const std::string& fileName,
                                                                 const ModelConfiguration& configuration) const {
    const std::filesystem::path path = repoDir / fileName;
    std::error_code probe;
    if (!std::filesystem::exists(path, probe)) throw Supertonic3Error::modelFileNotFound(fileName);
    ModelPointer model;
    try {
        model = platform::ml::Model::load(path, configuration);
    } catch (const std::exception& error) {
        throw Supertonic3Error::corruptedModel(fileName, error.what());
    }
    logger_.info("Loaded " + fileName);
    return model;
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::loaded(const ModelPointer Supertonic3ModelStore::*field) const {
    std::lock_guard guard(lock_);
    return this->*field;
}

void Supertonic3ModelStore::assign(ModelPointer Supertonic3ModelStore::*field, ModelPointer model) {
    std::lock_guard guard(lock_);
    this->*field = std::move(model);
}

namespace {

Supertonic3ModelStore::ModelPointer required(Supertonic3ModelStore::ModelPointer model) {
    if (!model) throw Supertonic3Error::notInitialized();
    return model;
}

}  // namespace

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::textEncoder() const {
    return required(loaded(&Supertonic3ModelStore::textEncoderModel_));
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::durationPredictor() const {
    return required(loaded(&Supertonic3ModelStore::durationPredictorModel_));
}

Supertonic3ModelStore::ModelPointer Supertonic3ModelStore::vocoder() const {
    return required(loaded(&Supertonic3ModelStore::vocoderModel_));
}

Supertonic3ModelStore::VectorEstimatorChoice Supertonic3ModelStore::vectorEstimator(int64_t latentLength) {
    if (veOption_.kind != Supertonic3VectorEstimator::Kind::aneBucketed) {
        return {required(loaded(&Supertonic3ModelStore::vectorEstimatorModel_)), latentLength};
    }
    std::optional<int64_t> bucket;
    for (const int candidate : Names::aneBuckets) {
        if (latentLength <= candidate) {
            bucket = candidate;
            break;
        }
    }
    if (!bucket) {
        throw Supertonic3Error::inferenceFailed(
            "vector_estimator", "latent length " + std::to_string(latentLength) + " exceeds largest ANE bucket " +
                                    std::to_string(Names::aneBuckets.back()) + "; use a dynamic VectorEstimator");
    }
    // Held across the load so that one bucket model is loaded once.
    std::lock_guard guard(lock_);
    if (const auto found = bucketModels_.find(*bucket); found != bucketModels_.end()) return {found->second, *bucket};
    if (!repoDirectory_) throw Supertonic3Error::notInitialized();
    ModelConfiguration configuration;
    configuration.computeUnits =
        computeUnits_ == ComputeUnits::cpuOnly ? ComputeUnits::cpuOnly : ComputeUnits::cpuAndNeuralEngine;
    ModelPointer model = load(*repoDirectory_, quantizedName(veOption_, static_cast<int>(*bucket)), configuration);
    bucketModels_[*bucket] = model;
    return {model, *bucket};
}

std::filesystem::path Supertonic3ModelStore::repoDir() const {
    std::lock_guard guard(lock_);
    if (!repoDirectory_) throw Supertonic3Error::notInitialized();
    return *repoDirectory_;
}

std::filesystem::path Supertonic3ModelStore::unicodeIndexerURL() const {
    return repoDir() / std::string(Names::unicodeIndexerFile);
}

std::optional<std::filesystem::path> Supertonic3ModelStore::repoDirectory() const {
    std::lock_guard guard(lock_);
    return repoDirectory_;
}

Supertonic3Config Supertonic3ModelStore::config() const {
    std::lock_guard guard(lock_);
    return config_;
}

void Supertonic3ModelStore::unload() {
    std::lock_guard guard(lock_);
    textEncoderModel_.reset();
    durationPredictorModel_.reset();
    vectorEstimatorModel_.reset();
    vocoderModel_.reset();
    bucketModels_.clear();
}

}  // namespace kestrune::tts
