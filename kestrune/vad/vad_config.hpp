// Settings of the neural voice-activity detector.
#pragma once

#include "platform/ml/model_configuration.hpp"

namespace kestrune {

struct VadConfig {
    // Speech probability at or above which a chunk counts as voice; also the base threshold of
    // segmentation and streaming.
    float defaultThreshold = 0.85f;
    // Stored and returned; nothing reads it.
    bool debugMode = false;
    // Passed to the loader; the CPU interpreter runs every model the same way.
    platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::cpuAndNeuralEngine;

    static VadConfig defaultConfig() { return {}; }
    bool operator==(const VadConfig&) const = default;
};

}  // namespace kestrune
