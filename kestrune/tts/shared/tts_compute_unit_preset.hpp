// Named compute-unit plans for a multi-stage synthesis pipeline, picked on a command line
// by a short word ("ane", "gpu", "m5" ...). Plain values.
//
//     auto preset = TtsComputeUnitPreset::fromCliValue("gpu");   // cpuAndGpu
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "platform/ml/model_configuration.hpp"

namespace kestrune::tts {

class TtsComputeUnitPreset {
public:
    // `defaultPreset` is the plan the system calls "default" (a C++ keyword).
    enum Value { defaultPreset, allAne, cpuAndGpu, cpuOnly, aneTailGpu };

    constexpr TtsComputeUnitPreset(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 5> allCases = {defaultPreset, allAne, cpuAndGpu, cpuOnly, aneTailGpu};

    // The lower-cased word must equal one of the preset's accepted words; no trimming.
    static std::optional<TtsComputeUnitPreset> fromCliValue(std::string_view word);
    // Exact, case-sensitive.
    static std::optional<TtsComputeUnitPreset> fromRawValue(std::string_view raw);

    std::string_view rawValue() const;
    std::string_view cliValue() const;
    // None for the per-stage plans (`defaultPreset`, `aneTailGpu`).
    std::optional<platform::ml::ComputeUnits> uniformUnits() const;

private:
    Value value_;
};

}  // namespace kestrune::tts
