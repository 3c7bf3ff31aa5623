#include "osmilune/core/decoding_options.hpp"

#include "osmilune/core/constants.hpp"
#include "platform/base/sample_count.hpp"

namespace osmilune {

std::string description(DecodingTask task) { return task == DecodingTask::transcribe ? "transcribe" : "translate"; }

std::string rawValue(ChunkingStrategy strategy) { return strategy == ChunkingStrategy::none ? "none" : "vad"; }

std::optional<ChunkingStrategy> chunkingStrategy(const std::string& rawValue) {
    if (rawValue == "none") return ChunkingStrategy::none;
    if (rawValue == "vad") return ChunkingStrategy::vad;
    return std::nullopt;
}

Json toJson(DecodingTask task) {
    Json json = Json::object();
    json[description(task)] = Json::object();
    return json;
}

DecodingTask decodingTaskFromJson(const Json& json) {
    json::object(json, "task");
    std::optional<DecodingTask> found;
    int keys = 0;
    for (DecodingTask task : allDecodingTasks) {
        auto entry = json.find(description(task));
        if (entry == json.end()) continue;
        ++keys;
        found = task;
        json::object(*entry, description(task));
    }
    if (keys != 1)
        throw JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Invalid number of keys found, expected one.");
    return *found;
}

DecodingOptions DecodingOptions::make(const Arguments& arguments) {
    DecodingOptions options = arguments.values;
    options.detectLanguage = arguments.detectLanguage.value_or(!options.usePrefillPrompt);
    options.suppressTokens = arguments.suppressTokens.value_or(std::vector<std::int64_t>{});
    options.concurrentWorkerCount = arguments.concurrentWorkerCount.value_or(16);
    return options;
}

std::vector<std::pair<std::int64_t, std::int64_t>> DecodingOptions::prepareSeekClips(std::int64_t contentFrames) const {
    std::vector<std::int64_t> points;
    if (clipTimestamps.empty()) {
        points.push_back(0);
    } else {
        // In single precision, as the clip times are.
        for (float seconds : clipTimestamps)
            points.push_back(platform::sampleCount(seconds, static_cast<float>(Constants::sampleRate),
                                                   platform::SampleRounding::nearest));
    }
    if (points.size() % 2 == 1) points.push_back(contentFrames);
    std::vector<std::pair<std::int64_t, std::int64_t>> clips;
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) clips.emplace_back(points[i], points[i + 1]);
    return clips;
}

Json DecodingOptions::toJson() const {
    Json json = Json::object();
    json["verbose"] = verbose;
    json["task"] = osmilune::toJson(task);
    json::putIfPresent(json, "language", language);
    json["temperature"] = json::number(temperature);
    json["temperatureIncrementOnFallback"] = json::number(temperatureIncrementOnFallback);
    json["temperatureFallbackCount"] = temperatureFallbackCount;
    json["sampleLength"] = sampleLength;
    json["topK"] = topK;
    json["usePrefillPrompt"] = usePrefillPrompt;
    json["detectLanguage"] = detectLanguage;
    json["skipSpecialTokens"] = skipSpecialTokens;
    json["withoutTimestamps"] = withoutTimestamps;
    json["wordTimestamps"] = wordTimestamps;
    json::putIfPresent(json, "maxInitialTimestamp", maxInitialTimestamp);
    json::putIfPresent(json, "maxWindowSeek", maxWindowSeek);
    json["clipTimestamps"] = json::numbers(clipTimestamps);
    json["windowClipTime"] = json::number(windowClipTime);
    json::putIfPresent(json, "promptTokens", promptTokens);
    json::putIfPresent(json, "prefixTokens", prefixTokens);
    json["suppressBlank"] = suppressBlank;
    json["suppressTokens"] = suppressTokens;
    json::putIfPresent(json, "compressionRatioThreshold", compressionRatioThreshold);
    json::putIfPresent(json, "logProbThreshold", logProbThreshold);
    json::putIfPresent(json, "firstTokenLogProbThreshold", firstTokenLogProbThreshold);
    json::putIfPresent(json, "noSpeechThreshold", noSpeechThreshold);
    json["concurrentWorkerCount"] = concurrentWorkerCount;
    if (chunkingStrategy) json["chunkingStrategy"] = rawValue(*chunkingStrategy);
    return json;
}

DecodingOptions DecodingOptions::fromJson(const Json& source) {
    using Tokens = std::vector<std::int64_t>;
    const Json& json = json::object(source, "DecodingOptions");
    DecodingOptions options;
    options.verbose = json::required<bool>(json, "verbose");
    auto task = json.find("task");
    if (task == json.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"task\"");
    options.task = decodingTaskFromJson(*task);
    options.language = json::optional<std::string>(json, "language");
    options.temperature = json::required<float>(json, "temperature");
    options.temperatureIncrementOnFallback = json::required<float>(json, "temperatureIncrementOnFallback");
    options.temperatureFallbackCount = json::required<std::int64_t>(json, "temperatureFallbackCount");
    options.sampleLength = json::required<std::int64_t>(json, "sampleLength");
    options.topK = json::required<std::int64_t>(json, "topK");
    options.usePrefillPrompt = json::required<bool>(json, "usePrefillPrompt");
    options.detectLanguage = json::required<bool>(json, "detectLanguage");
    options.skipSpecialTokens = json::required<bool>(json, "skipSpecialTokens");
    options.withoutTimestamps = json::required<bool>(json, "withoutTimestamps");
    options.wordTimestamps = json::required<bool>(json, "wordTimestamps");
    options.maxInitialTimestamp = json::optional<float>(json, "maxInitialTimestamp");
    options.maxWindowSeek = json::optional<std::int64_t>(json, "maxWindowSeek");
    options.clipTimestamps = json::required<std::vector<float>>(json, "clipTimestamps");
    options.windowClipTime = json::required<float>(json, "windowClipTime");
    options.promptTokens = json::optional<Tokens>(json, "promptTokens");
    options.prefixTokens = json::optional<Tokens>(json, "prefixTokens");
    options.suppressBlank = json::required<bool>(json, "suppressBlank");
    options.suppressTokens = json::required<Tokens>(json, "suppressTokens");
    options.compressionRatioThreshold = json::optional<float>(json, "compressionRatioThreshold");
    options.logProbThreshold = json::optional<float>(json, "logProbThreshold");
    options.firstTokenLogProbThreshold = json::optional<float>(json, "firstTokenLogProbThreshold");
    options.noSpeechThreshold = json::optional<float>(json, "noSpeechThreshold");
    options.concurrentWorkerCount = json::required<std::int64_t>(json, "concurrentWorkerCount");
    options.chunkingStrategy = std::nullopt;
    if (auto text = json::optional<std::string>(json, "chunkingStrategy")) {
        options.chunkingStrategy = osmilune::chunkingStrategy(*text);
        if (!options.chunkingStrategy)
            throw JSONDecodingError(JSONDecodingError::Kind::dataCorrupted,
                                    "Cannot initialize ChunkingStrategy from invalid String value " + *text);
    }
    return options;
}

}  // namespace osmilune
