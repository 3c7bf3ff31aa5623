#include "osmilune/core/transcription_timings.hpp"

#include "platform/base/number_description.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

namespace osmilune {

namespace {

// Field names and members in field order, shared by the JSON reader and writer.
const std::vector<std::pair<const char*, double TranscriptionTimings::*>>& fields() {
    using T = TranscriptionTimings;
    static const std::vector<std::pair<const char*, double T::*>> all = {
        {"pipelineStart", &T::pipelineStart},
        {"firstTokenTime", &T::firstTokenTime},
        {"inputAudioSeconds", &T::inputAudioSeconds},
        {"modelLoading", &T::modelLoading},
        {"prewarmLoadTime", &T::prewarmLoadTime},
        {"encoderLoadTime", &T::encoderLoadTime},
        {"decoderLoadTime", &T::decoderLoadTime},
        {"encoderSpecializationTime", &T::encoderSpecializationTime},
        {"decoderSpecializationTime", &T::decoderSpecializationTime},
        {"tokenizerLoadTime", &T::tokenizerLoadTime},
        {"audioLoading", &T::audioLoading},
        {"audioProcessing", &T::audioProcessing},
        {"logmels", &T::logmels},
        {"encoding", &T::encoding},
        {"decodingInit", &T::decodingInit},
        {"decodingLoop", &T::decodingLoop},
        {"decodingPredictions", &T::decodingPredictions},
        {"decodingFiltering", &T::decodingFiltering},
        {"decodingSampling", &T::decodingSampling},
        {"decodingFallback", &T::decodingFallback},
        {"decodingWindowing", &T::decodingWindowing},
        {"decodingKvCaching", &T::decodingKvCaching},
        {"decodingWordTimestamps", &T::decodingWordTimestamps},
        {"decodingNonPrediction", &T::decodingNonPrediction},
        {"totalAudioProcessingRuns", &T::totalAudioProcessingRuns},
        {"totalLogmelRuns", &T::totalLogmelRuns},
        {"totalEncodingRuns", &T::totalEncodingRuns},
        {"totalDecodingLoops", &T::totalDecodingLoops},
        {"totalKVUpdateRuns", &T::totalKVUpdateRuns},
        {"totalTimestampAlignmentRuns", &T::totalTimestampAlignmentRuns},
        {"totalDecodingFallbacks", &T::totalDecodingFallbacks},
        {"totalDecodingWindows", &T::totalDecodingWindows},
        {"fullPipeline", &T::fullPipeline},
    };
    return all;
}

// Shortest text that reads back as the same double, with ".0" on whole numbers.
std::string shortestDecimal(double value) {
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    std::string result(text, end);
    if (result.find_first_of(".eEn") == std::string::npos) result += ".0";
    return result;
}

}  // namespace

std::string description(TranscriptionState state) {
    switch (state) {
    case TranscriptionState::convertingAudio: return "Converting Audio";
    case TranscriptionState::transcribing: return "Transcribing";
    case TranscriptionState::finished: return "Finished";
    }
    return "";
}

std::string TranscriptionTimings::report(std::int64_t tokenTotal) const {
    const double total = std::max(decodingLoop, fullPipeline) * 1000;
    auto step = [&](const char* label, double time, double runs) {
        return std::string(label) + tarvenic::Logging::formatTimeWithPercentage(time, runs, total);
    };
    std::vector<std::string> lines = {
        "---- Transcription Timings ----",
        step("Audio Load:          ", audioLoading, 1),
        step("Audio Processing:    ", audioProcessing, totalAudioProcessingRuns),
        step("Mels:                ", logmels, totalLogmelRuns),
        step("Encoding:            ", encoding, totalEncodingRuns),
        step("Matrices Init:       ", decodingInit, 1),
        step("Decoding:            ", decodingPredictions, totalDecodingLoops),
        step("Non-inference:       ", decodingNonPrediction, totalDecodingLoops),
        step("- Logit Filtering:   ", decodingFiltering, totalDecodingLoops),
        step("- Sampling:          ", decodingSampling, totalDecodingLoops),
        step("- Kv Caching:        ", decodingKvCaching, totalKVUpdateRuns),
        step("- Word Timestamps:   ", decodingWordTimestamps, totalTimestampAlignmentRuns),
        step("- Windowing:         ", decodingWindowing - decodingWordTimestamps, totalDecodingWindows),
        step("Fallbacks:           ", decodingFallback, totalDecodingFallbacks),
        step("Decoding Full Loop:  ", decodingLoop, totalDecodingLoops),
        "-------------------------------",
        "Model Load Time:               " + platform::fixedText(modelLoading, 2) + " seconds",
        "- Prewarm:                     " + platform::fixedText(prewarmLoadTime, 2) + " seconds",
        "- Encoder:                     " + platform::fixedText(encoderLoadTime, 2) + " seconds",
        "- Decoder:                     " + platform::fixedText(decoderLoadTime, 2) + " seconds",
        "- Tokenizer:                   " + platform::fixedText(tokenizerLoadTime, 2) + " seconds",
        "Inference Duration (Global):   " + platform::fixedText(fullPipeline, 2) + " seconds",
        "- Decoding Loop (Avg/window):  " + platform::fixedText(decodingLoop / totalAudioProcessingRuns, 2) +
            " seconds",
        "- Audio Windows:               " + platform::fixedText(totalAudioProcessingRuns, 2),
        "Time to first token:           " + platform::fixedText(firstTokenTime - pipelineStart, 2) + " seconds",
        "Total Tokens:                  " + std::to_string(tokenTotal),
        "Tokens per Second:             " + platform::fixedText(totalDecodingLoops / fullPipeline, 2) + " tok/s",
        "Real Time Factor:              " + platform::fixedText(fullPipeline / inputAudioSeconds, 3),
        "Speed Factor:                  " + platform::fixedText(1 / (fullPipeline / inputAudioSeconds), 3),
        "Fallbacks:                     " + shortestDecimal(totalDecodingFallbacks),
    };
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

Json TranscriptionTimings::toJson() const {
    Json json = Json::object();
    for (const auto& [name, member] : fields()) json[name] = this->*member;
    return json;
}

TranscriptionTimings TranscriptionTimings::fromJson(const Json& source) {
    const Json& json = json::object(source, "timings");
    TranscriptionTimings timings;
    for (const auto& [name, member] : fields()) timings.*member = json::required<double>(json, name);
    return timings;
}

}  // namespace osmilune
