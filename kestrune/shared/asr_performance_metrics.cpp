#include "kestrune/shared/asr_performance_metrics.hpp"

#include <charconv>
#include <cstdlib>

#include "platform/base/number_description.hpp"

namespace kestrune {
namespace {

// A 32-bit number is written with its own shortest digits (0.1f as 0.1, not 0.100000001).
double shortestDouble(float value) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

}  // namespace

std::string ASRPerformanceMetrics::summary() const {
    return "Performance Metrics:\n- Preprocessor: " + platform::fixedText(preprocessorTime, 3) + "s\n- Encoder: " +
           platform::fixedText(encoderTime, 3) + "s\n- Decoder: " + platform::fixedText(decoderTime, 3) +
           "s\n- Total: " + platform::fixedText(totalProcessingTime, 3) + "s\n- RTFx: " + platform::fixedText(rtfx, 1) +
           "x real-time\n- Peak Memory: " + platform::fixedText(peakMemoryMB, 1) + " MB\n- GPU Utilization: " +
           (gpuUtilization ? platform::fixedText(*gpuUtilization, 1) + "%" : std::string("N/A"));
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
