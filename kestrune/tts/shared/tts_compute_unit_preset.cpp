#include "kestrune/tts/shared/tts_compute_unit_preset.hpp"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>
#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {
namespace {

struct PresetInfo {
    std::string_view raw;
    std::string_view cli;
    std::initializer_list<std::string_view> accepted;
};

const PresetInfo& info(TtsComputeUnitPreset::Value value) {
    static const PresetInfo table[] = {
        {"default", "default", {"default"}},
        {"allAne", "all-ane", {"all-ane", "ane", "neural-engine"}},
        {"cpuAndGpu", "cpu-and-gpu", {"cpu-and-gpu", "cpuandgpu", "gpu"}},
        {"cpuOnly", "cpu-only", {"cpu-only", "cpu", "cpuonly"}},
        {"aneTailGpu", "ane-tail-gpu", {"ane-tail-gpu", "anetailgpu", "m5"}},
    };
    return table[value];
}

}  // namespace

std::optional<TtsComputeUnitPreset> TtsComputeUnitPreset::fromCliValue(std::string_view word) {
    const std::string lowered = platform::unicode::asciiLowercased(word);
    for (Value value : allCases) {
        const auto& accepted = info(value).accepted;
        if (std::find(accepted.begin(), accepted.end(), lowered) != accepted.end()) return TtsComputeUnitPreset(value);
    }
    return std::nullopt;
}

std::optional<TtsComputeUnitPreset> TtsComputeUnitPreset::fromRawValue(std::string_view raw) {
    for (Value value : allCases) {
        if (info(value).raw == raw) return TtsComputeUnitPreset(value);
    }
    return std::nullopt;
}

std::string_view TtsComputeUnitPreset::rawValue() const { return info(value_).raw; }

std::string_view TtsComputeUnitPreset::cliValue() const { return info(value_).cli; }

std::optional<platform::ml::ComputeUnits> TtsComputeUnitPreset::uniformUnits() const {
    using platform::ml::ComputeUnits;
    switch (value_) {
    case allAne: return ComputeUnits::cpuAndNeuralEngine;
    case cpuAndGpu: return ComputeUnits::cpuAndGPU;
    case cpuOnly: return ComputeUnits::cpuOnly;
    case defaultPreset:
    case aneTailGpu: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kestrune::tts
