// Timing and resource summary a recognition result may carry, with its JSON form.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrune {

struct ASRPerformanceMetrics {
    double preprocessorTime = 0;   // seconds
    double encoderTime = 0;        // seconds
    double decoderTime = 0;        // seconds
    double totalProcessingTime = 0;  // seconds
    float rtfx = 0;                // seconds of audio per second of processing
    float peakMemoryMB = 0;
    std::optional<float> gpuUtilization;  // percent; absent when unknown

    // Seven lines after the heading, no final line feed.
    std::string summary() const;

    bool operator==(const ASRPerformanceMetrics&) const = default;
};

// Keys are the field names; `gpuUtilization` is written only when present. Decoding a value
// that lacks any other key throws nlohmann::json::out_of_range.
void to_json(nlohmann::json& json, const ASRPerformanceMetrics& metrics);
void from_json(const nlohmann::json& json, ASRPerformanceMetrics& metrics);

}  // namespace kestrune
