// The loaded Vavazuz models of one variant: the encoder, loaded up front, and one synthesizer
// per frame bucket, loaded the first time a chunk needs it and kept until unload().
//
//   auto store = std::make_shared<VavazuzModelStore>(VavazuzVariant::nano, std::nullopt, ComputeUnits::all);
//   store->loadIfNeeded();                        // downloads the repository when incomplete
//   auto [model, bucket] = store->synthesizer(300);   // the 384-frame model
//
// A serial object: every operation runs under one lock, downloads and loads included, so
// overlapping first loads share one download.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/model_options.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

class VavazuzModelStore {
public:
    using ModelPointer = std::shared_ptr<platform::ml::Model>;

    VavazuzModelStore(VavazuzVariant variant, std::optional<std::filesystem::path> directory,
                      platform::ml::ComputeUnits computeUnits);

    // Throws VavazuzError (downloadFailed, modelFileNotFound, corruptedModel).
    void loadIfNeeded();
    // Throws VavazuzError::notInitialized when the encoder is not loaded.
    ModelPointer encoder() const;
    // The model of the smallest bucket holding `frames` and that bucket.
    std::pair<ModelPointer, int> synthesizer(long long frames);
    void unload();

    // The smallest bucket holding `frames` (256 for 0 or less); durationOverflow past 2048.
    static int bucket(long long frames);

    VavazuzVariant variant() const { return variant_; }

private:
    ModelPointer loadModel(const std::filesystem::path& repository, const std::string& fileName) const;

    AppLogger logger_{"VavazuzModelStore"};
    const VavazuzVariant variant_;
    const std::optional<std::filesystem::path> directory_;
    const platform::ml::ComputeUnits computeUnits_;
    mutable std::mutex lock_;
    ModelPointer encoderModel_;
    std::map<int, ModelPointer> bucketModels_;
    std::optional<std::filesystem::path> repoDirectory_;
};

}  // namespace kestrune::tts
