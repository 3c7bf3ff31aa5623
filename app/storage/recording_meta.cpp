#include "app/storage/recording_meta.hpp"

#include <cstdio>

#include "app/storage/document_fields.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::storage {

using platform::JsonError;
using platform::JsonValue;

namespace {

RecordingMeta::Status readStatus(const JsonValue& json) {
    const std::string& text = json.asString();
    for (auto status : {RecordingMeta::Status::recording, RecordingMeta::Status::processing,
                        RecordingMeta::Status::done, RecordingMeta::Status::failed}) {
        if (text == statusText(status)) return status;
    }
    throw JsonError("unknown recording status \"" + text + "\"");
}

RecordingMeta::TranscriptRef::Status readRefStatus(const JsonValue& json) {
    const std::string& text = json.asString();
    if (text == "done") return RecordingMeta::TranscriptRef::Status::done;
    if (text == "failed") return RecordingMeta::TranscriptRef::Status::failed;
    throw JsonError("unknown transcript status \"" + text + "\"");
}

JsonValue segmentInfoJson(const RecordingMeta::Segment& segment) {
    JsonValue json = JsonValue::object();
    json.set("file", segment.file)
        .set("startSec", segment.startSec)
        .set("durationSec", segment.durationSec)
        .set("sampleRate", segment.sampleRate)
        .set("channels", segment.channels);
    return json;
}

RecordingMeta::Segment readSegmentInfo(const JsonValue& json) {
    return {.file = json.member("file").asString(),
            .startSec = json.member("startSec").asDouble(),
            .durationSec = json.member("durationSec").asDouble(),
            .sampleRate = json.member("sampleRate").asDouble(),
            .channels = json.member("channels").asInt64()};
}

JsonValue trackJson(const RecordingMeta::Track& track) {
    JsonValue segments = JsonValue::array();
    for (const auto& name : track.segments) segments.push(name);
    JsonValue json = JsonValue::object();
    json.set("sampleRate", track.sampleRate).set("channels", track.channels).set("segments", std::move(segments));
    if (track.segmentInfo) {
        JsonValue info = JsonValue::array();
        for (const auto& segment : *track.segmentInfo) info.push(segmentInfoJson(segment));
        json.set("segmentInfo", std::move(info));
    }
    return json;
}

RecordingMeta::Track readTrack(const JsonValue& json) {
    RecordingMeta::Track track;
    track.sampleRate = json.member("sampleRate").asDouble();
    track.channels = json.member("channels").asInt64();
    for (const auto& name : json.member("segments").asArray()) track.segments.push_back(name.asString());
    if (const JsonValue* info = json.optionalMember("segmentInfo")) {
        track.segmentInfo.emplace();
        for (const auto& segment : info->asArray()) track.segmentInfo->push_back(readSegmentInfo(segment));
    }
    return track;
}

JsonValue transcriptRefJson(const RecordingMeta::TranscriptRef& ref) {
    JsonValue json = JsonValue::object();
    json.set("id", ref.id.toString())
        .set("engine", ref.engine)
        .set("createdAt", dateJson(ref.createdAt))
        .set("status", statusText(ref.status))
        .setOptional("locale", ref.locale)
        .setOptional("error", ref.error);
    return json;
}

RecordingMeta::TranscriptRef readTranscriptRef(const JsonValue& json) {
    return {.id = readUuid(json.member("id")),
            .engine = json.member("engine").asString(),
            .createdAt = readDate(json.member("createdAt")),
            .status = readRefStatus(json.member("status")),
            .locale = optionalString(json, "locale"),
            .error = optionalString(json, "error")};
}

}  // namespace

std::string_view statusText(RecordingMeta::Status status) {
    switch (status) {
    case RecordingMeta::Status::recording: return "recording";
    case RecordingMeta::Status::processing: return "processing";
    case RecordingMeta::Status::done: return "done";
    case RecordingMeta::Status::failed: return "failed";
    }
    return "";
}

std::string_view statusText(RecordingMeta::TranscriptRef::Status status) {
    return status == RecordingMeta::TranscriptRef::Status::done ? "done" : "failed";
}

std::string RecordingMeta::defaultTitle(platform::Date startedAt, const platform::TimeZone& timeZone) {
    const platform::CivilTime local = timeZone.civilTime(startedAt);
    char text[64];
    std::snprintf(text, sizeof text, "Call %d-%02u-%02u %02u:%02u", local.year, local.month, local.day, local.hour,
                  local.minute);
    return text;
}

JsonValue RecordingMeta::toJson() const {
    JsonValue json = JsonValue::object();
    json.set("version", version)
        .set("id", id.toString())
        .set("title", title)
        .set("startedAt", dateJson(startedAt))
        .setOptional("durationSec", durationSec)
        .set("status", statusText(status))
        .set("micOffsetSeconds", micOffsetSeconds)
        .set("system", trackJson(system))
        .set("mic", trackJson(mic))
        .set("outputDeviceUID", outputDeviceUID);
    if (transcripts) {
        JsonValue refs = JsonValue::array();
        for (const auto& ref : *transcripts) refs.push(transcriptRefJson(ref));
        json.set("transcripts", std::move(refs));
    }
    json.setOptional("group", group);
    json.setOptional("systemWriteError", systemWriteError);
    json.setOptional("micWriteError", micWriteError);
    return json;
}

RecordingMeta RecordingMeta::fromJson(const JsonValue& json) {
    RecordingMeta meta;
    meta.version = json.member("version").asInt64();
    meta.id = readUuid(json.member("id"));
    meta.title = json.member("title").asString();
    meta.startedAt = readDate(json.member("startedAt"));
    // No recording lasts a negative time: such a length is unknown, as one left out is, rather
    // than shown as "-0:05" or taken from the total of a selection.
    if (const JsonValue* duration = json.optionalMember("durationSec"); duration && duration->asDouble() >= 0)
        meta.durationSec = duration->asDouble();
    meta.status = readStatus(json.member("status"));
    meta.micOffsetSeconds = json.member("micOffsetSeconds").asDouble();
    meta.system = readTrack(json.member("system"));
    meta.mic = readTrack(json.member("mic"));
    meta.outputDeviceUID = json.member("outputDeviceUID").asString();
    if (const JsonValue* refs = json.optionalMember("transcripts")) {
        meta.transcripts.emplace();
        for (const auto& ref : refs->asArray()) meta.transcripts->push_back(readTranscriptRef(ref));
    }
    meta.group = optionalString(json, "group");
    meta.systemWriteError = optionalString(json, "systemWriteError");
    meta.micWriteError = optionalString(json, "micWriteError");
    return meta;
}

namespace {

// Runs `read`, leaving what it sets as it was when the member does not read.
template <class Read> void ifItReads(Read&& read) {
    try {
        read();
    } catch (const JsonError&) {
    }
}

void salvageTrack(const JsonValue& json, RecordingMeta::Track& track) {
    ifItReads([&] {
        auto read = readTrack(json);
        if (read.segments == track.segments) track.segmentInfo = std::move(read.segmentInfo);
    });
    ifItReads([&] { track.sampleRate = json.member("sampleRate").asDouble(); });
    ifItReads([&] { track.channels = json.member("channels").asInt64(); });
}

}  // namespace

RecordingMeta RecordingMeta::salvaged(const JsonValue& members, RecordingMeta base) {
    RecordingMeta meta = std::move(base);
    if (!members.isObject()) return meta;
    ifItReads([&] { meta.id = readUuid(members.member("id")); });
    ifItReads([&] { meta.title = members.member("title").asString(); });
    ifItReads([&] { meta.startedAt = readDate(members.member("startedAt")); });
    ifItReads([&] {
        if (const double duration = members.member("durationSec").asDouble(); duration >= 0) meta.durationSec = duration;
    });
    ifItReads([&] { meta.micOffsetSeconds = members.member("micOffsetSeconds").asDouble(); });
    ifItReads([&] { salvageTrack(members.member("system"), meta.system); });
    ifItReads([&] { salvageTrack(members.member("mic"), meta.mic); });
    ifItReads([&] { meta.outputDeviceUID = members.member("outputDeviceUID").asString(); });
    ifItReads([&] {
        std::vector<TranscriptRef> refs;
        for (const auto& ref : members.member("transcripts").asArray()) {
            ifItReads([&] { refs.push_back(readTranscriptRef(ref)); });
        }
        meta.transcripts = std::move(refs);
    });
    ifItReads([&] { meta.group = optionalString(members, "group"); });
    ifItReads([&] { meta.systemWriteError = optionalString(members, "systemWriteError"); });
    ifItReads([&] { meta.micWriteError = optionalString(members, "micWriteError"); });
    return meta;
}

std::string RecordingMeta::encoded() const { return platform::writeJson(toJson(), encoder()); }

void RecordingMeta::write(const std::filesystem::path& folder) const {
    platform::writeFileAtomically(folder / "meta.json", encoded());
}

}  // namespace quorvane::storage
