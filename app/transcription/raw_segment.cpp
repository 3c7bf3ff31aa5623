#include "app/transcription/raw_segment.hpp"

#include <cmath>

namespace quorvane::transcription {

void RawSegment::dropNonFiniteValues(double fallbackStart) {
    if (!std::isfinite(start)) start = fallbackStart;
    if (!std::isfinite(end)) end = start;
    if (confidence && !std::isfinite(*confidence)) confidence.reset();
    if (noSpeechProb && !std::isfinite(*noSpeechProb)) noSpeechProb.reset();
    if (words) {
        std::erase_if(*words, [](const Word& word) { return !std::isfinite(word.start) || !std::isfinite(word.end); });
    }
}

platform::JsonValue RawSegment::toJson() const {
    auto json = platform::JsonValue::object();
    json.set("start", start);
    json.set("end", end);
    json.set("text", text);
    json.setOptional("confidence", confidence);
    json.setOptional("language", language);
    json.setOptional("noSpeechProb", noSpeechProb);
    if (words) {
        auto list = platform::JsonValue::array();
        for (const auto& word : *words) {
            auto item = platform::JsonValue::object();
            item.set("text", word.text);
            item.set("start", word.start);
            item.set("end", word.end);
            list.push(std::move(item));
        }
        json.set("words", std::move(list));
    }
    return json;
}

RawSegment RawSegment::fromJson(const platform::JsonValue& json) {
    RawSegment segment;
    segment.start = json.member("start").asDouble();
    segment.end = json.member("end").asDouble();
    segment.text = json.member("text").asString();
    if (const auto* value = json.optionalMember("confidence")) segment.confidence = value->asFloat();
    if (const auto* value = json.optionalMember("language")) segment.language = value->asString();
    if (const auto* value = json.optionalMember("noSpeechProb")) segment.noSpeechProb = value->asFloat();
    if (const auto* value = json.optionalMember("words")) {
        segment.words.emplace();
        for (const auto& item : value->asArray()) {
            segment.words->push_back(
                {item.member("text").asString(), item.member("start").asDouble(), item.member("end").asDouble()});
        }
    }
    return segment;
}

}  // namespace quorvane::transcription
