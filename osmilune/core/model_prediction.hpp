// One model run as the engine's components make it: checked for a stop first, and timed as
// a signpost interval that ends on every path.
#pragma once

#include "osmilune/utilities/signposts.hpp"
#include "platform/ml/feature_provider.hpp"
#include "platform/ml/model.hpp"

#include <memory>
#include <stop_token>

namespace osmilune {

// Throws tarvenic::hub::CancellationError when a stop was requested.
void throwIfStopped(const std::stop_token& stopToken);

// Throws the cancellation error before beginning the interval when already stopped; the
// model's own error after ending it.
std::shared_ptr<platform::ml::FeatureProvider> predictWithinInterval(const platform::ml::Model& model,
                                                                     const platform::ml::FeatureProvider& input,
                                                                     const char* intervalName,
                                                                     const Signposter& signposter,
                                                                     const std::stop_token& stopToken);

}  // namespace osmilune
