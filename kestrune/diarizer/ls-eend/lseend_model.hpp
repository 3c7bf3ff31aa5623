// The LS-EEND model: loaded with the geometry its "config" metadata entry declares, run once per
// chunk with the input's output bindings, from a caller's folder or the model cache.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "kestrune/diarizer/ls-eend/lseend_metadata.hpp"
#include "kestrune/diarizer/ls-eend/lseend_state.hpp"
#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

class LSEENDModel {
public:
    // Load errors and configuration text that does not decode pass through; no "config" entry is
    // LSEENDError::initializationFailed.
    LSEENDModel(const std::filesystem::path& modelURL, platform::ml::ComputeUnits computeUnits);
    virtual ~LSEENDModel() = default;

    // The kept frames (chunkSize - warmupFrames) times maxSpeakers, frame-major; predictions on
    // one model are serialised.
    virtual std::vector<float> predict(LSEENDInput& input);

    // The variant's model for the step from its cache folder below `cacheDirectory` (default: the
    // package's models folder), downloaded when it is not there.
    static std::shared_ptr<LSEENDModel> loadFromHub(ModelNames::LSEEND::Variant variant,
                                                    ModelNames::LSEEND::StepSize stepSize,
                                                    const std::optional<std::filesystem::path>& cacheDirectory,
                                                    platform::ml::ComputeUnits computeUnits,
                                                    const DownloadProgressHandler& progressHandler = {},
                                                    std::stop_token stop = {});

    const LSEENDMetadata metadata;
    const std::shared_ptr<platform::ml::Model> model;

private:
    explicit LSEENDModel(std::shared_ptr<platform::ml::Model> loaded);
    std::mutex lock_;
};

}  // namespace kestrune
