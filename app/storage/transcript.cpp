#include "app/storage/transcript.hpp"

#include <algorithm>

#include "app/storage/document_fields.hpp"
#include "app/storage/recording_meta.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/base/strict_integer.hpp"

namespace quorvane::storage {

using platform::JsonError;
using platform::JsonValue;

namespace {

constexpr std::string_view participantPrefix = "speaker_";

constexpr Transcript::DropReason allDropReasons[] = {
    Transcript::DropReason::empty, Transcript::DropReason::sound, Transcript::DropReason::language,
    Transcript::DropReason::stock, Transcript::DropReason::echo};

std::optional<float> optionalFloat(const JsonValue& object, std::string_view key) {
    if (const JsonValue* value = object.optionalMember(key)) return value->asFloat();
    return std::nullopt;
}

Transcript::Speaker readSpeaker(const JsonValue& json) {
    const std::string& text = json.asString();
    if (auto speaker = Transcript::Speaker::parse(text)) return *speaker;
    throw JsonError("Unknown speaker " + text);
}

Transcript::DropReason readDropReason(const JsonValue& json) {
    const std::string& text = json.asString();
    for (auto reason : allDropReasons) {
        if (text == dropReasonText(reason)) return reason;
    }
    throw JsonError("Unknown drop reason " + text);
}

JsonValue segmentJson(const Transcript::Segment& segment) {
    JsonValue json = JsonValue::object();
    json.set("speaker", segment.speaker.text())
        .set("start", segment.start)
        .set("end", segment.end)
        .set("text", segment.text)
        .setOptional("confidence", segment.confidence)
        .setOptional("language", segment.language)
        .setOptional("noSpeechProb", segment.noSpeechProb);
    if (segment.dropped) json.set("dropped", dropReasonText(*segment.dropped));
    return json;
}

Transcript::Segment readSegment(const JsonValue& json) {
    Transcript::Segment segment;
    segment.speaker = readSpeaker(json.member("speaker"));
    segment.start = json.member("start").asDouble();
    segment.end = json.member("end").asDouble();
    segment.text = json.member("text").asString();
    segment.confidence = optionalFloat(json, "confidence");
    segment.language = optionalString(json, "language");
    segment.noSpeechProb = optionalFloat(json, "noSpeechProb");
    if (const JsonValue* dropped = json.optionalMember("dropped")) segment.dropped = readDropReason(*dropped);
    return segment;
}

JsonValue participantJson(const Transcript::Participant& participant) {
    JsonValue json = JsonValue::object();
    json.set("number", participant.number).setOptional("name", participant.name).set("speechSec", participant.speechSec);
    if (participant.embedding) {
        JsonValue embedding = JsonValue::array();
        for (float element : *participant.embedding) embedding.push(element);
        json.set("embedding", std::move(embedding));
    }
    if (participant.suggestion) {
        JsonValue suggestion = JsonValue::object();
        suggestion.set("name", participant.suggestion->name).set("similarity", participant.suggestion->similarity);
        json.set("suggestion", std::move(suggestion));
    }
    return json;
}

Transcript::Participant readParticipant(const JsonValue& json) {
    Transcript::Participant participant;
    participant.number = json.member("number").asInt64();
    participant.name = optionalString(json, "name");
    participant.speechSec = json.member("speechSec").asDouble();
    if (const JsonValue* embedding = json.optionalMember("embedding")) {
        participant.embedding.emplace();
        participant.embedding->reserve(embedding->asArray().size());
        for (const auto& element : embedding->asArray()) participant.embedding->push_back(element.asFloat());
    }
    if (const JsonValue* suggestion = json.optionalMember("suggestion")) {
        participant.suggestion = Transcript::Participant::Suggestion{
            .name = suggestion->member("name").asString(),
            .similarity = suggestion->member("similarity").asDouble()};
    }
    return participant;
}

JsonValue turnJson(const Transcript::Turn& turn) {
    JsonValue json = JsonValue::object();
    json.set("participant", turn.participant).set("start", turn.start).set("end", turn.end);
    return json;
}

Transcript::Turn readTurn(const JsonValue& json) {
    return {.participant = json.member("participant").asInt64(),
            .start = json.member("start").asDouble(),
            .end = json.member("end").asDouble()};
}

}  // namespace

std::optional<Transcript::Speaker> Transcript::Speaker::parse(std::string_view text) {
    if (text == "me") return me();
    if (text == "others") return others();
    if (!text.starts_with(participantPrefix)) return std::nullopt;
    const auto number = platform::parseStrictInteger(text.substr(participantPrefix.size()));
    if (!number || *number <= 0) return std::nullopt;
    return participant(*number);
}

std::string Transcript::Speaker::text() const {
    switch (kind_) {
    case Kind::me: return "me";
    case Kind::others: return "others";
    case Kind::participant: break;
    }
    return std::string(participantPrefix) + std::to_string(number_);
}

std::string_view dropReasonText(Transcript::DropReason reason) {
    switch (reason) {
    case Transcript::DropReason::empty: return "empty";
    case Transcript::DropReason::sound: return "sound";
    case Transcript::DropReason::language: return "language";
    case Transcript::DropReason::stock: return "stock";
    case Transcript::DropReason::echo: return "echo";
    }
    return "";
}

std::string Transcript::fileName(const platform::Uuid& id) { return "transcript-" + id.toString() + ".json"; }

std::vector<Transcript::Segment> Transcript::visibleSegments() const {
    std::vector<Segment> visible;
    visible.reserve(segments.size());
    for (const auto& segment : segments) {
        if (!segment.dropped) visible.push_back(segment);
    }
    return visible;
}

std::optional<std::size_t> Transcript::indexOfParticipant(std::int64_t number) const {
    if (!participants) return std::nullopt;
    const auto found = std::ranges::find(*participants, number, &Participant::number);
    if (found == participants->end()) return std::nullopt;
    return static_cast<std::size_t>(found - participants->begin());
}

std::string Transcript::label(const Speaker& speaker) const {
    switch (speaker.kind()) {
    case Speaker::Kind::me: return "Me";
    case Speaker::Kind::others: return "Others";
    case Speaker::Kind::participant: break;
    }
    if (!participants) return "Others";
    if (const auto index = indexOfParticipant(speaker.number())) {
        const Participant& participant = (*participants)[*index];
        if (participant.hasName()) return *participant.name;
        if (participant.suggestion) return participant.suggestion->name + "?";
    }
    // A single voice on the other side is shown as the other side as a whole.
    if (participants->size() >= 2) return "Speaker " + std::to_string(speaker.number());
    return "Others";
}

JsonValue Transcript::toJson() const {
    JsonValue json = JsonValue::object();
    json.set("id", id.toString())
        .set("engine", engine)
        .set("createdAt", platform::formatIso8601(createdAt))
        .setOptional("locale", locale);
    JsonValue segmentArray = JsonValue::array();
    for (const auto& segment : segments) segmentArray.push(segmentJson(segment));
    json.set("segments", std::move(segmentArray));
    if (participants) {
        JsonValue array = JsonValue::array();
        for (const auto& participant : *participants) array.push(participantJson(participant));
        json.set("participants", std::move(array));
    }
    if (turns) {
        JsonValue array = JsonValue::array();
        for (const auto& turn : *turns) array.push(turnJson(turn));
        json.set("turns", std::move(array));
    }
    return json;
}

Transcript Transcript::fromJson(const JsonValue& json) {
    Transcript transcript;
    transcript.id = readUuid(json.member("id"));
    transcript.engine = json.member("engine").asString();
    transcript.createdAt = readDate(json.member("createdAt"));
    transcript.locale = optionalString(json, "locale");
    const auto& segmentArray = json.member("segments").asArray();
    transcript.segments.reserve(segmentArray.size());
    for (const auto& segment : segmentArray) transcript.segments.push_back(readSegment(segment));
    if (const JsonValue* array = json.optionalMember("participants")) {
        transcript.participants.emplace();
        for (const auto& participant : array->asArray()) transcript.participants->push_back(readParticipant(participant));
    }
    if (const JsonValue* array = json.optionalMember("turns")) {
        transcript.turns.emplace();
        for (const auto& turn : array->asArray()) transcript.turns->push_back(readTurn(turn));
    }
    return transcript;
}

Transcript Transcript::decode(std::string_view bytes) { return fromJson(platform::parseJson(bytes)); }

Transcript Transcript::read(const std::filesystem::path& folder, const platform::Uuid& id) {
    return decode(platform::readTextFile(folder / fileName(id)));
}

std::string Transcript::encoded() const { return platform::writeJson(toJson(), RecordingMeta::encoder()); }

void Transcript::write(const std::filesystem::path& folder) const {
    platform::writeFileAtomically(folder / fileName(id), encoded());
}

}  // namespace quorvane::storage
