// Owns the four Supertonic3 models: makes sure the repository is cached, reads "tts.json", loads
// the text encoder, duration predictor and vocoder with the caller's compute units, and picks the
// vector estimator: one model for any latent length, or fixed-length bucket models loaded the
// first time a length needs them. Any thread may call it; the lock is never held across the
// download or the model loads of loadIfNeeded(), only across a bucket load.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_config.hpp"
#include "kestrune/tts/supertonic3/assets/supertonic3_vector_estimator.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

class Supertonic3ModelStore {
public:
    using ModelPointer = std::shared_ptr<platform::ml::Model>;
    struct VectorEstimatorChoice {
        ModelPointer model;
        int64_t paddedLength = 0;  // never below the requested length
    };

    // Loads nothing and touches no file. No directory means defaultCacheRoot().
    Supertonic3ModelStore(std::optional<std::filesystem::path> directory, platform::ml::ComputeUnits computeUnits,
                          Supertonic3VectorEstimator vectorEstimator);

    // Returns at once when the text encoder is loaded. Throws Supertonic3Error.
    void loadIfNeeded();

    // The loaded model, or notInitialized.
    ModelPointer textEncoder() const;
    ModelPointer durationPredictor() const;
    ModelPointer vocoder() const;
    // The vector estimator for a latent of `latentLength` frames and the length to pad it to.
    VectorEstimatorChoice vectorEstimator(int64_t latentLength);

    std::filesystem::path repoDir() const;
    std::filesystem::path unicodeIndexerURL() const;
    std::optional<std::filesystem::path> repoDirectory() const;
    Supertonic3Config config() const;

    // Releases every model; the repository folder and the configuration stay.
    void unload();

private:
    ModelPointer load(const std::filesystem::path& repoDir, const std::string& fileName,
                      const platform::ml::ModelConfiguration& configuration) const;
    ModelPointer loaded(const ModelPointer Supertonic3ModelStore::*field) const;
    void assign(ModelPointer Supertonic3ModelStore::*field, ModelPointer model);

    const AppLogger logger_{"Supertonic3ModelStore"};
    const std::optional<std::filesystem::path> directory_;
    const platform::ml::ComputeUnits computeUnits_;
    const Supertonic3VectorEstimator veOption_;

    mutable std::mutex lock_;
    std::optional<std::filesystem::path> repoDirectory_;
    ModelPointer textEncoderModel_;
    ModelPointer durationPredictorModel_;
    ModelPointer vocoderModel_;
    ModelPointer vectorEstimatorModel_;
    std::map<int64_t, ModelPointer> bucketModels_;
    Supertonic3Config config_ = Supertonic3Config::defaults;
};

}  // namespace kestrune::tts
