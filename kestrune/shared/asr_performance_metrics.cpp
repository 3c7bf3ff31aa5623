#include "kestrune/shared/asr_performance_metrics.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace kestrune {
namespace {

std::string formatted(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A 32-bit number is written with its own shortest digits (0.1f as 0.1, not 0.100000001).
double shortestDouble(float value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

std::string ASRPerformanceMetrics::summary() const {
    return "Performance Metrics:\n- Preprocessor: " + formatted("%.3f", preprocessorTime) +
           "s\n- Encoder: " + formatted("%.3f", encoderTime) + "s\n- Decoder: " + formatted("%.3f", decoderTime) +
           "s\n- Total: " + formatted("%.3f", totalProcessingTime) + "s\n- RTFx: " + formatted("%.1f", rtfx) +
           "x real-time\n- Peak Memory: " + formatted("%.1f", peakMemoryMB) + " MB\n- GPU Utilization: " +
           (gpuUtilization ? formatted("%.1f%%", *gpuUtilization) : std::string("N/A"));
}

void to_json(nlohmann::json& json, const ASRPerformanceMetrics& metrics) {
    json = nlohmann::json{
        {"preprocessorTime", metrics.preprocessorTime},
        {"encoderTime", metrics.encoderTime},
        {"decoderTime", metrics.decoderTime},
        {"totalProcessingTime", metrics.totalProcessingTime},
        {"rtfx", shortestDouble(metrics.rtfx)},
        {"peakMemoryMB", shortestDouble(metrics.peakMemoryMB)},
    };
    if (metrics.gpuUtilization) json["gpuUtilization"] = shortestDouble(*metrics.gpuUtilization);
}

void from_json(const nlohmann::json& json, ASRPerformanceMetrics& metrics) {
    metrics.preprocessorTime = json.at("preprocessorTime").get<double>();
    metrics.encoderTime = json.at("encoderTime").get<double>();
    metrics.decoderTime = json.at("decoderTime").get<double>();
    metrics.totalProcessingTime = json.at("totalProcessingTime").get<double>();
    metrics.rtfx = json.at("rtfx").get<float>();
    metrics.peakMemoryMB = json.at("peakMemoryMB").get<float>();
    metrics.gpuUtilization.reset();
    if (json.contains("gpuUtilization") && !json["gpuUtilization"].is_null()) {
        metrics.gpuUtilization = json["gpuUtilization"].get<float>();
    }
}

}  // namespace kestrune
