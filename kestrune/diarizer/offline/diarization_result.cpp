#include "kestrune/diarizer/offline/diarization_result.hpp"

#include <array>
#include <utility>

namespace kestrune::diarizer {

namespace {

using Json = nlohmann::ordered_json;

// Stage names with their fields, in stage order.
std::array<std::pair<const char*, double>, 6> stages(const PipelineTimings& t) {
    return {{{"Model Compilation", t.modelCompilationSeconds},
             {"Audio Loading", t.audioLoadingSeconds},
             {"Segmentation", t.segmentationSeconds},
             {"Embedding Extraction", t.embeddingExtractionSeconds},
             {"Speaker Clustering", t.speakerClusteringSeconds},
             {"Post Processing", t.postProcessingSeconds}}};
}

// The timings' JSON keys in field order; encoding and decoding walk the same table.
constexpr std::array<std::pair<const char*, double PipelineTimings::*>, 8> timingFields = {{
    {"modelCompilationSeconds", &PipelineTimings::modelCompilationSeconds},
    {"audioLoadingSeconds", &PipelineTimings::audioLoadingSeconds},
    {"segmentationSeconds", &PipelineTimings::segmentationSeconds},
    {"embeddingExtractionSeconds", &PipelineTimings::embeddingExtractionSeconds},
    {"speakerClusteringSeconds", &PipelineTimings::speakerClusteringSeconds},
    {"postProcessingSeconds", &PipelineTimings::postProcessingSeconds},
    {"totalInferenceSeconds", &PipelineTimings::totalInferenceSeconds},
    {"totalProcessingSeconds", &PipelineTimings::totalProcessingSeconds},
}};

// nlohmann converts booleans and fractions silently; a decoder of typed fields refuses them.
const Json& typed(const Json& json, const char* key, bool (Json::*isType)() const noexcept, const char* typeName) {
    const Json& value = json.at(key);
    if (!(value.*isType)()) {
        throw Json::type_error::create(302, std::string("\"") + key + "\" must be " + typeName + ", is " +
                                                value.type_name(), &value);
    }
    return value;
}

double number(const Json& json, const char* key) {
    return typed(json, key, &Json::is_number, "a number").get<double>();
}

std::int64_t integer(const Json& json, const char* key) {
    return typed(json, key, &Json::is_number_integer, "an integer").get<std::int64_t>();
}

template <class T>
std::vector<T> numbers(const Json& json, const char* key) {
    const Json& array = typed(json, key, &Json::is_array, "an array");
    std::vector<T> values;
    values.reserve(array.size());
    for (const Json& element : array) {
        if (!element.is_number()) {
            throw Json::type_error::create(302, std::string("\"") + key + "\" must hold numbers only", &element);
        }
        values.push_back(element.get<T>());
    }
    return values;
}

}  // namespace

TimedSpeakerSegment::TimedSpeakerSegment(std::string speakerId, std::vector<float> embedding, float startTimeSeconds,
                                         float endTimeSeconds, float qualityScore)
    : id(platform::Uuid::random()),
      speakerId(std::move(speakerId)),
      embedding(std::move(embedding)),
      startTimeSeconds(startTimeSeconds),
      endTimeSeconds(endTimeSeconds),
      qualityScore(qualityScore) {}

PipelineTimings::PipelineTimings(double modelCompilationSeconds, double audioLoadingSeconds, double segmentationSeconds,
                                 double embeddingExtractionSeconds, double speakerClusteringSeconds,
                                 double postProcessingSeconds)
    : modelCompilationSeconds(modelCompilationSeconds),
      audioLoadingSeconds(audioLoadingSeconds),
      segmentationSeconds(segmentationSeconds),
      embeddingExtractionSeconds(embeddingExtractionSeconds),
      speakerClusteringSeconds(speakerClusteringSeconds),
      postProcessingSeconds(postProcessingSeconds),
      totalInferenceSeconds((segmentationSeconds + embeddingExtractionSeconds) + speakerClusteringSeconds),
      totalProcessingSeconds(((((modelCompilationSeconds + audioLoadingSeconds) + segmentationSeconds) +
                               embeddingExtractionSeconds) +
                              speakerClusteringSeconds) +
                             postProcessingSeconds) {}

std::map<std::string, double> PipelineTimings::stagePercentages() const {
    std::map<std::string, double> percentages;
    const double total = totalProcessingSeconds;
    if (!(total > 0)) return percentages;
    for (const auto& [name, seconds] : stages(*this)) percentages[name] = seconds / total * 100;
    return percentages;
}

std::string PipelineTimings::bottleneckStage() const {
    const auto all = stages(*this);
    auto best = all.front();
    for (std::size_t i = 1; i < all.size(); ++i) {
        if (all[i].second > best.second) best = all[i];
    }
    return best.first;
}

void to_json(Json& json, const ChunkEmbedding& value) {
    json = Json::object();
    json["speakerId"] = value.speakerId;
    json["chunkIndex"] = value.chunkIndex;
    json["speakerIndex"] = value.speakerIndex;
    json["startTimeSeconds"] = value.startTimeSeconds;
    json["endTimeSeconds"] = value.endTimeSeconds;
    json["embedding256"] = value.embedding256;
    json["rho128"] = value.rho128;
}

void from_json(const Json& json, ChunkEmbedding& value) {
    ChunkEmbedding decoded;
    decoded.speakerId = typed(json, "speakerId", &Json::is_string, "a string").get<std::string>();
    decoded.chunkIndex = integer(json, "chunkIndex");
    decoded.speakerIndex = integer(json, "speakerIndex");
    decoded.startTimeSeconds = number(json, "startTimeSeconds");
    decoded.endTimeSeconds = number(json, "endTimeSeconds");
    decoded.embedding256 = numbers<float>(json, "embedding256");
    decoded.rho128 = numbers<double>(json, "rho128");
    value = std::move(decoded);
}

void to_json(Json& json, const PipelineTimings& value) {
    json = Json::object();
    for (const auto& [key, field] : timingFields) json[key] = value.*field;
}

void from_json(const Json& json, PipelineTimings& value) {
    PipelineTimings decoded;
    for (const auto& [key, field] : timingFields) decoded.*field = number(json, key);
    value = decoded;
}

}  // namespace kestrune::diarizer
