#pragma once
#include <string>

namespace platform::ml {

// Where a model may run. Accepted for the callers' sake; on Linux every model
// runs on the CPU whatever is chosen.
enum class ComputeUnits { cpuOnly, cpuAndGPU, all, cpuAndNeuralEngine };

// The name log lines give a choice: "cpuOnly" … "cpuAndNeuralEngine", and
// "unknown(<n>)" for any other raw value.
inline std::string computeUnitsName(ComputeUnits units) {
    switch (units) {
        case ComputeUnits::cpuOnly: return "cpuOnly";
        case ComputeUnits::cpuAndGPU: return "cpuAndGPU";
        case ComputeUnits::all: return "all";
        case ComputeUnits::cpuAndNeuralEngine: return "cpuAndNeuralEngine";
    }
    return "unknown(" + std::to_string(static_cast<int>(units)) + ")";
}

struct ModelConfiguration {
    ComputeUnits computeUnits = ComputeUnits::all;
    // Function of a multi-function model; empty means the model's default.
    std::string functionName;
    bool allowLowPrecisionAccumulationOnGPU = false;  // ignored on the CPU
    // Values that depend only on constants and on inputs whose contents did
    // not change since an earlier prediction of the model are taken from it
    // instead of computed again (the same results, bit for bit); false
    // computes everything at every prediction.
    bool reuseAcrossPredictions = true;
};

}  // namespace platform::ml
