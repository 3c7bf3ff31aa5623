#pragma once
#include <string>

namespace platform::ml {

// Where a model may run. Accepted for the callers' sake; on Linux every model
// runs on the CPU whatever is chosen.
enum class ComputeUnits { cpuOnly, cpuAndGPU, all, cpuAndNeuralEngine };

struct ModelConfiguration {
    ComputeUnits computeUnits = ComputeUnits::all;
    // Function of a multi-function model; empty means the model's default.
    std::string functionName;
    bool allowLowPrecisionAccumulationOnGPU = false;  // ignored on the CPU
};

}  // namespace platform::ml
