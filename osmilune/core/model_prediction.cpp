#include "osmilune/core/model_prediction.hpp"

#include "platform/ml/finite_values.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace osmilune {

void throwIfStopped(const std::stop_token& stopToken) {
    if (stopToken.stop_requested()) throw tarvenic::hub::CancellationError();
}

std::shared_ptr<platform::ml::FeatureProvider> predictWithinInterval(const platform::ml::Model& model,
                                                                     const platform::ml::FeatureProvider& input,
                                                                     const char* intervalName,
                                                                     const Signposter& signposter,
                                                                     const std::stop_token& stopToken) {
    throwIfStopped(stopToken);
    const platform::SignpostInterval interval(signposter, intervalName);
    return platform::ml::finitePrediction(model, input);
}

}  // namespace osmilune
