// What a speech enhancer runs: the LocalVQE model size, the samples per model call and the
// processors the model may use (the Linux runtime always runs on the CPU).
#pragma once

#include "kestrune/shared/model_options.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune {

struct LocalVqeConfig {
    LocalVqeVariant variant = LocalVqeVariant::v13;
    LocalVqeChunk chunk = LocalVqeChunk::batch256ms;
    platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::cpuOnly;

    // v1.3, 256 ms calls, CPU only.
    static LocalVqeConfig defaultConfig() { return {}; }
    bool operator==(const LocalVqeConfig&) const = default;
};

}  // namespace kestrune
