// The package's model configuration and model cache folder, and fill and copy helpers for
// model arrays with fast paths for contiguous memory.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "kestrune/shared/repo.hpp"
#include "platform/ml/model.hpp"
#include "platform/ml/model_configuration.hpp"
#include "platform/ml/multi_array.hpp"

namespace kestrune {

struct MLModelConfigurationUtils {
    static platform::ml::ModelConfiguration defaultConfiguration(platform::ml::ComputeUnits computeUnits);
    // $XDG_DATA_HOME/Kestrune/Models (or ~/.local/share/...), then the repository's folder when
    // given. Neither created nor checked.
    static std::filesystem::path defaultModelsDirectory(const std::optional<Repo>& repo = std::nullopt);
};

// Runs the model's prediction on the calling thread; its errors pass through unchanged, and an
// output holding NaN or an infinity fails as platform::ml::finitePrediction() says.
std::shared_ptr<platform::ml::FeatureProvider> compatPrediction(const platform::ml::Model& model,
                                                                const platform::ml::FeatureProvider& input,
                                                                const platform::ml::PredictionOptions& options = {});

// Sets every logical element to the value (converted to the element type, integers saturating);
// padding is left as it was.
void resetData(const platform::ml::MultiArray& array, double value);

// Copies the source's elements in flat logical order into the destination, converting values.
// The source needs at least as many elements as the destination.
void copyData(const platform::ml::MultiArray& destination, const platform::ml::MultiArray& source);

}  // namespace kestrune
