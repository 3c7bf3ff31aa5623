// Compute units per PocketTTS model stage; an absent choice takes the
// placement's default when the model store loads the models.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "kestrune/shared/model_options.hpp"
#include "platform/ml/model_configuration.hpp"

namespace kestrune::tts {

struct PocketTtsComputeUnits {
    using Units = platform::ml::ComputeUnits;

    std::optional<Units> conditioner;
    std::optional<Units> flowLM;
    std::optional<Units> flowDecoder;
    std::optional<Units> mimiDecoder;
    std::optional<Units> mimiEncoder;

    struct Resolved {
        Units conditioner, flowLM, flowDecoder, mimiDecoder;
        bool operator==(const Resolved&) const = default;
    };

    static PocketTtsComputeUnits defaults() { return {}; }
    static PocketTtsComputeUnits avoidNeuralEngine();
    static PocketTtsComputeUnits uniform(Units units);

    Resolved resolved(PocketTtsModelPlacement placement) const;
    // The Mimi encoder runs for voice cloning on every placement.
    Units mimiEncoderUnits() const { return mimiEncoder.value_or(Units::cpuAndGPU); }

    bool operator==(const PocketTtsComputeUnits&) const = default;
};

// The log text of a compute-unit value: "cpuOnly" … "cpuAndNeuralEngine",
// "unknown(<n>)" for any other raw value.
std::string pocketTtsLabel(platform::ml::ComputeUnits units);

}  // namespace kestrune::tts

template <>
struct std::hash<kestrune::tts::PocketTtsComputeUnits> {
    size_t operator()(const kestrune::tts::PocketTtsComputeUnits& u) const noexcept;
};
