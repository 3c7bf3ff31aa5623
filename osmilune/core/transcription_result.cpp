#include "osmilune/core/transcription_result.hpp"

#include "platform/unicode/normalization.hpp"
#include "tarvenic/core/logging.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

namespace osmilune {

namespace {

bool sameText(const std::string& a, const std::string& b) {
    return a == b || platform::unicode::canonicalKey(a) == platform::unicode::canonicalKey(b);
}

void combine(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

// -0.0 and +0.0 hash alike, as they compare equal.
std::size_t hashFloat(float value) { return std::hash<float>{}(value == 0.0f ? 0.0f : value); }

std::size_t hashText(const std::string& text) { return std::hash<std::string>{}(platform::unicode::canonicalKey(text)); }

std::vector<std::int64_t> tokensOf(const Json& json) { return json::required<std::vector<std::int64_t>>(json, "tokens"); }

std::vector<TranscriptionSegment> segmentsOf(const Json& json) {
    auto found = json.find("segments");
    if (found == json.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"segments\"");
    if (!found->is_array())
        throw JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Wrong type for key \"segments\"");
    std::vector<TranscriptionSegment> segments;
    for (const Json& segment : *found) segments.push_back(TranscriptionSegment::fromJson(segment));
    return segments;
}

TranscriptionTimings timingsOf(const Json& json) {
    auto found = json.find("timings");
    if (found == json.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"timings\"");
    return TranscriptionTimings::fromJson(*found);
}

Json segmentsJson(const std::vector<TranscriptionSegment>& segments) {
    Json list = Json::array();
    for (const auto& segment : segments) list.push_back(segment.toJson());
    return list;
}

}  // namespace

bool WordTiming::operator==(const WordTiming& other) const {
    return sameText(word, other.word) && tokens == other.tokens && start == other.start && end == other.end &&
           probability == other.probability;
}

bool TranscriptionSegment::operator==(const TranscriptionSegment& other) const {
    return id == other.id && seek == other.seek && start == other.start && end == other.end &&
           sameText(text, other.text) && tokens == other.tokens && tokenLogProbs == other.tokenLogProbs &&
           temperature == other.temperature && avgLogprob == other.avgLogprob &&
           compressionRatio == other.compressionRatio && noSpeechProb == other.noSpeechProb && words == other.words;
}

std::size_t hashValue(const WordTiming& word) {
    std::size_t seed = hashText(word.word);
    for (auto token : word.tokens) combine(seed, std::hash<std::int64_t>{}(token));
    combine(seed, hashFloat(word.start));
    combine(seed, hashFloat(word.end));
    combine(seed, hashFloat(word.probability));
    return seed;
}

std::size_t hashValue(const TranscriptionSegment& segment) {
    std::size_t seed = std::hash<std::int64_t>{}(segment.id);
    combine(seed, std::hash<std::int64_t>{}(segment.seek));
    combine(seed, hashFloat(segment.start));
    combine(seed, hashFloat(segment.end));
    combine(seed, hashText(segment.text));
    for (auto token : segment.tokens) combine(seed, std::hash<std::int64_t>{}(token));
    for (const auto& map : segment.tokenLogProbs)
        for (const auto& [token, probability] : map) {
            combine(seed, std::hash<std::int64_t>{}(token));
            combine(seed, hashFloat(probability));
        }
    combine(seed, hashFloat(segment.temperature));
    combine(seed, hashFloat(segment.avgLogprob));
    combine(seed, hashFloat(segment.compressionRatio));
    combine(seed, hashFloat(segment.noSpeechProb));
    combine(seed, segment.words ? 1 : 0);
    if (segment.words)
        for (const auto& word : *segment.words) combine(seed, hashValue(word));
    return seed;
}

Json WordTiming::toJson() const {
    Json json = Json::object();
    json["word"] = word;
    json["tokens"] = tokens;
    json["start"] = json::number(start);
    json["end"] = json::number(end);
    json["probability"] = json::number(probability);
    return json;
}

WordTiming WordTiming::fromJson(const Json& source) {
    const Json& json = json::object(source, "words");
    return {json::required<std::string>(json, "word"), tokensOf(json), json::required<float>(json, "start"),
            json::required<float>(json, "end"), json::required<float>(json, "probability")};
}

Json TranscriptionSegment::toJson() const {
    Json json = Json::object();
    json["id"] = id;
    json["seek"] = seek;
    json["start"] = json::number(start);
    json["end"] = json::number(end);
    json["text"] = text;
    json["tokens"] = tokens;
    Json probabilities = Json::array();
    for (const auto& map : tokenLogProbs) {
        Json entry = Json::object();
        for (const auto& [token, probability] : map) entry[std::to_string(token)] = json::number(probability);
        probabilities.push_back(entry);
    }
    json["tokenLogProbs"] = probabilities;
    json["temperature"] = json::number(temperature);
    json["avgLogprob"] = json::number(avgLogprob);
    json["compressionRatio"] = json::number(compressionRatio);
    json["noSpeechProb"] = json::number(noSpeechProb);
    if (words) {
        Json list = Json::array();
        for (const auto& word : *words) list.push_back(word.toJson());
        json["words"] = list;
    }
    return json;
}

TranscriptionSegment TranscriptionSegment::fromJson(const Json& source) {
    const Json& json = json::object(source, "segments");
    TranscriptionSegment segment;
    segment.id = json::required<std::int64_t>(json, "id");
    segment.seek = json::required<std::int64_t>(json, "seek");
    segment.start = json::required<float>(json, "start");
    segment.end = json::required<float>(json, "end");
    segment.text = json::required<std::string>(json, "text");
    segment.tokens = tokensOf(json);
    auto probabilities = json.find("tokenLogProbs");
    if (probabilities == json.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"tokenLogProbs\"");
    if (!probabilities->is_array())
        throw JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Wrong type for key \"tokenLogProbs\"");
    for (const Json& entry : *probabilities) {
        json::object(entry, "tokenLogProbs");
        std::map<std::int64_t, float> map;
        for (auto member = entry.begin(); member != entry.end(); ++member) {
            const std::string& name = member.key();
            std::int64_t token = 0;
            auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), token);
            if (error != std::errc() || end != name.data() + name.size())
                throw JSONDecodingError(JSONDecodingError::Kind::dataCorrupted,
                                        "Token id \"" + name + "\" in \"tokenLogProbs\" is not an integer");
            map[token] = json::as<float>(member.value(), "tokenLogProbs");
        }
        segment.tokenLogProbs.push_back(std::move(map));
    }
    segment.temperature = json::required<float>(json, "temperature");
    segment.avgLogprob = json::required<float>(json, "avgLogprob");
    segment.compressionRatio = json::required<float>(json, "compressionRatio");
    segment.noSpeechProb = json::required<float>(json, "noSpeechProb");
    auto words = json.find("words");
    if (words != json.end() && !words->is_null()) {
        if (!words->is_array())
            throw JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Wrong type for key \"words\"");
        segment.words.emplace();
        for (const Json& word : *words) segment.words->push_back(WordTiming::fromJson(word));
    }
    return segment;
}

TranscriptionResult::TranscriptionResult(std::string text, std::vector<TranscriptionSegment> segments,
                                         std::string language, TranscriptionTimings timings,
                                         std::optional<float> seekTime)
    : text_(std::move(text)),
      segments_(std::move(segments)),
      language_(std::move(language)),
      timings_(timings),
      seekTime_(seekTime) {}

std::vector<WordTiming> TranscriptionResult::allWords() const {
    std::vector<WordTiming> all;
    for (const auto& segment : segments())
        if (segment.words) all.insert(all.end(), segment.words->begin(), segment.words->end());
    return all;
}

void TranscriptionResult::logSegments() const {
    auto list = segments();
    for (std::size_t i = 0; i < list.size(); ++i) {
        char times[96];
        std::snprintf(times, sizeof times, "%.2f --> %.2f", static_cast<double>(list[i].start),
                      static_cast<double>(list[i].end));
        tarvenic::Logging::debug("[Segment " + std::to_string(i) + "] [" + times + "] " + list[i].text);
    }
}

void TranscriptionResult::logTimings() const {
    TranscriptionTimings current = timings();
    std::int64_t tokens = 0;
    for (const auto& segment : segments()) tokens += static_cast<std::int64_t>(segment.tokens.size());
    tarvenic::Logging::info(current.report(tokens));
}

Json TranscriptionResult::toJson() const {
    Json json = Json::object();
    json["text"] = text();
    json["segments"] = segmentsJson(segments());
    json["language"] = language();
    json["timings"] = timings().toJson();
    auto seek = seekTime();
    json["seekTime"] = seek ? json::number(*seek) : Json(nullptr);
    return json;
}

std::shared_ptr<TranscriptionResult> TranscriptionResult::fromJson(const Json& source) {
    const Json& json = json::object(source, "TranscriptionResult");
    auto text = json::required<std::string>(json, "text");
    auto segments = segmentsOf(json);
    auto language = json::required<std::string>(json, "language");
    auto timings = timingsOf(json);
    if (json.find("seekTime") == json.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"seekTime\"");
    auto seekTime = json::optional<float>(json, "seekTime");
    return std::make_shared<TranscriptionResult>(std::move(text), std::move(segments), std::move(language), timings,
                                                 seekTime);
}

Json TranscriptionResultStruct::toJson() const {
    Json json = Json::object();
    json["text"] = text;
    json["segments"] = segmentsJson(segments);
    json["language"] = language;
    json["timings"] = timings.toJson();
    json::putIfPresent(json, "seekTime", seekTime);
    return json;
}

TranscriptionResultStruct TranscriptionResultStruct::fromJson(const Json& source) {
    const Json& json = json::object(source, "TranscriptionResultStruct");
    TranscriptionResultStruct result;
    result.text = json::required<std::string>(json, "text");
    result.segments = segmentsOf(json);
    result.language = json::required<std::string>(json, "language");
    result.timings = timingsOf(json);
    result.seekTime = json::optional<float>(json, "seekTime");
    return result;
}

}  // namespace osmilune
