#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/storage/recording_meta.hpp"
#include "app/storage/recording_store.hpp"
#include "app/storage/tests/document_fixtures.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::storage {
namespace {

using namespace std::chrono;
using platform::JsonValue;
using testing_fixtures::BrokenCase;
using testing_fixtures::golden;
using testing_fixtures::removeKey;
using testing_fixtures::utc;

RecordingMeta newDocument() {
    RecordingMeta meta;
    meta.id = *platform::Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    meta.startedAt = utc(2026, 3, 3, 6, 5, 9);
    meta.title = RecordingMeta::defaultTitle(meta.startedAt, *platform::TimeZone::named("Europe/Berlin"));
    meta.system = {.sampleRate = 48000, .channels = 2, .segments = {"system.caf"}, .segmentInfo = {}};
    meta.mic = {.sampleRate = 48000, .channels = 1, .segments = {}, .segmentInfo = {}};
    return meta;
}

// Reads a document through the store's reader, as every caller does.
RecordingMeta readText(const std::string& text) {
    platform::TemporaryFolder folder;
    platform::writeFileAtomically(folder.path() / "meta.json", text);
    return RecordingStore::readMeta(folder.path());
}

JsonValue fullMetaJson() { return platform::parseJson(golden("meta-full.json")); }

JsonValue& child(JsonValue& object, const char* key) { return *object.find(key); }

TEST(RecordingMetaDocument, NewDocumentHasOnlyItsRequiredKeys) {
    const RecordingMeta meta = newDocument();
    EXPECT_EQ(meta.encoded(), golden("meta-new.json"));
    EXPECT_EQ(readText(meta.encoded()), meta);
}

TEST(RecordingMetaDocument, FullDocumentRoundTripsByteForByte) {
    const RecordingMeta meta = readText(golden("meta-full.json"));
    EXPECT_EQ(meta.title, "Café call 1/2");
    EXPECT_EQ(meta.group, "Team / Ops");
    EXPECT_EQ(meta.durationSec, 65.5);
    ASSERT_TRUE(meta.transcripts);
    ASSERT_EQ(meta.transcripts->size(), 2u);
    EXPECT_EQ((*meta.transcripts)[1].status, RecordingMeta::TranscriptRef::Status::failed);
    EXPECT_EQ((*meta.transcripts)[1].locale, std::nullopt);
    EXPECT_EQ(meta.encoded(), golden("meta-full.json"));
}

TEST(RecordingMetaDocument, TrackWriteErrorsAreKeptAndWrittenOnlyWhenSet) {
    RecordingMeta meta = newDocument();
    meta.micWriteError = "No space left on device (writing mic-002.caf)";
    const JsonValue json = platform::parseJson(meta.encoded());
    EXPECT_EQ(json.member("micWriteError").asString(), "No space left on device (writing mic-002.caf)");
    EXPECT_EQ(json.find("systemWriteError"), nullptr);
    EXPECT_EQ(readText(meta.encoded()), meta);
    meta.systemWriteError = "File too large (writing system.caf)";
    EXPECT_EQ(readText(meta.encoded()).systemWriteError, meta.systemWriteError);
}

TEST(RecordingMetaDocument, FractionOfASecondIsNotWritten) {
    RecordingMeta meta = newDocument();
    meta.startedAt += milliseconds{700};
    const RecordingMeta back = readText(meta.encoded());
    EXPECT_EQ(back.startedAt, utc(2026, 3, 3, 6, 5, 9));
    EXPECT_NE(back, meta);
}

TEST(RecordingMetaDocument, NullAndAbsentOptionalMembersReadAsNoValue) {
    const char* paths[][2] = {{"", "durationSec"}, {"", "group"}, {"", "transcripts"}, {"mic", "segmentInfo"}};
    for (const auto& [parent, key] : paths) {
        for (bool asNull : {true, false}) {
            JsonValue json = fullMetaJson();
            JsonValue& owner = std::string(parent).empty() ? json : child(json, parent);
            if (asNull) owner.set(key, nullptr); else removeKey(owner, key);
            const RecordingMeta meta = readText(platform::writeJson(json));
            const std::string written = meta.encoded();
            JsonValue back = platform::parseJson(written);
            const JsonValue& backOwner = std::string(parent).empty() ? back : child(back, parent);
            EXPECT_EQ(backOwner.find(key), nullptr) << key << " null=" << asNull;
            EXPECT_EQ(written.find("null"), std::string::npos);
        }
    }
    JsonValue json = fullMetaJson();
    auto& refs = child(json, "transcripts").asArray();
    refs[0].set("locale", nullptr);
    refs[1].set("error", nullptr);
    const RecordingMeta meta = readText(platform::writeJson(json));
    EXPECT_EQ((*meta.transcripts)[0].locale, std::nullopt);
    EXPECT_EQ((*meta.transcripts)[1].error, std::nullopt);
}

class RecordingMetaUnreadable : public testing::TestWithParam<BrokenCase> {};

TEST_P(RecordingMetaUnreadable, AsAWhole) {
    JsonValue json = fullMetaJson();
    GetParam().change(json);
    EXPECT_THROW(readText(platform::writeJson(json)), platform::JsonError) << GetParam().description;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordingMetaUnreadable,
    testing::Values(
        BrokenCase{"unknown status", [](JsonValue& j) { j.set("status", "paused"); }},
        BrokenCase{"status in capitals", [](JsonValue& j) { j.set("status", "Done"); }},
        BrokenCase{"unknown transcript status",
                   [](JsonValue& j) { child(j, "transcripts").asArray()[0].set("status", "running"); }},
        BrokenCase{"no micOffsetSeconds", [](JsonValue& j) { removeKey(j, "micOffsetSeconds"); }},
        BrokenCase{"no outputDeviceUID", [](JsonValue& j) { removeKey(j, "outputDeviceUID"); }},
        BrokenCase{"no version", [](JsonValue& j) { removeKey(j, "version"); }},
        BrokenCase{"null version", [](JsonValue& j) { j.set("version", nullptr); }},
        BrokenCase{"version as text", [](JsonValue& j) { j.set("version", "2"); }},
        BrokenCase{"fractional version", [](JsonValue& j) { j.set("version", 1.5); }},
        BrokenCase{"null title", [](JsonValue& j) { j.set("title", nullptr); }},
        BrokenCase{"date as number", [](JsonValue& j) { j.set("startedAt", 1772517909); }},
        BrokenCase{"date without zone", [](JsonValue& j) { j.set("startedAt", "2026-03-03T06:05:09"); }},
        BrokenCase{"id without hyphens", [](JsonValue& j) { j.set("id", "E621E1F8C36C495A93FC0C247A3E6E5F"); }},
        BrokenCase{"transcript id malformed",
                   [](JsonValue& j) { child(j, "transcripts").asArray()[0].set("id", "../x"); }},
        BrokenCase{"fractional channels", [](JsonValue& j) { child(j, "mic").set("channels", 1.5); }},
        BrokenCase{"segment name as number", [](JsonValue& j) { child(j, "system").set("segments", JsonValue::Array{1}); }},
        BrokenCase{"segment info without file",
                   [](JsonValue& j) { removeKey(child(child(j, "mic"), "segmentInfo").asArray()[0], "file"); }},
        BrokenCase{"track missing", [](JsonValue& j) { removeKey(j, "system"); }},
        BrokenCase{"group as number", [](JsonValue& j) { j.set("group", 3); }},
        BrokenCase{"not an object", [](JsonValue& j) { j = JsonValue::Array{1}; }}));

TEST(RecordingMetaDocument, NotJsonIsUnreadable) {
    EXPECT_THROW(readText("{\"version\": 1"), platform::JsonError);
    EXPECT_THROW(readText(""), platform::JsonError);
}

TEST(RecordingMetaDocument, VersionZeroIsReadAndKept) {
    JsonValue json = fullMetaJson();
    json.set("version", 0);
    const RecordingMeta meta = readText(platform::writeJson(json));
    EXPECT_EQ(meta.version, 0);
    EXPECT_NE(meta.encoded().find("\"version\" : 0\n"), std::string::npos);
}

TEST(RecordingMetaDocument, UnknownKeysAreIgnoredAndDropped) {
    JsonValue json = fullMetaJson();
    json.set("futureFeature", JsonValue::Array{1, 2});
    child(json, "mic").set("gainDb", 3.5);
    const RecordingMeta meta = readText(platform::writeJson(json));
    EXPECT_EQ(meta.encoded(), golden("meta-full.json"));
}

TEST(RecordingMetaDocument, LowerCaseIdsAreReadAndWrittenUpperCase) {
    JsonValue json = fullMetaJson();
    json.set("id", "e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    EXPECT_EQ(readText(platform::writeJson(json)).encoded(), golden("meta-full.json"));
}

TEST(RecordingMetaDocument, ANegativeDurationReadsAsUnknown) {
    const std::pair<double, std::optional<double>> cases[] = {
        {-5, std::nullopt}, {-0.001, std::nullopt}, {-1e308, std::nullopt}, {0, 0.0}, {1e308, 1e308}, {65.5, 65.5}};
    for (const auto& [stated, read] : cases) {
        JsonValue json = fullMetaJson();
        json.set("durationSec", stated);
        EXPECT_EQ(readText(platform::writeJson(json)).durationSec, read) << stated;
    }
}

TEST(RecordingMetaDocument, NonFiniteNumberFailsAndLeavesTheOldFile) {
    platform::TemporaryFolder folder;
    RecordingMeta meta = newDocument();
    meta.write(folder.path());
    for (double bad : {std::nan(""), double(INFINITY)}) {
        RecordingMeta broken = meta;
        broken.status = RecordingMeta::Status::processing;
        broken.mic.segmentInfo = std::vector<RecordingMeta::Segment>{{"mic.caf", 0, bad, 48000, 1}};
        EXPECT_THROW(broken.write(folder.path()), platform::JsonError);
        broken.mic.segmentInfo.reset();
        broken.durationSec = bad;
        EXPECT_THROW(broken.write(folder.path()), platform::JsonError);
    }
    EXPECT_EQ(platform::readFile(folder.path() / "meta.json"), golden("meta-new.json"));
}

struct TitleCase {
    const char* zone;
    platform::Date startedAt;
    const char* title;
};

class DefaultTitle : public testing::TestWithParam<TitleCase> {};

TEST_P(DefaultTitle, UsesTheGivenZoneAndA24HourClock) {
    EXPECT_EQ(RecordingMeta::defaultTitle(GetParam().startedAt, *platform::TimeZone::named(GetParam().zone)),
              GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Table, DefaultTitle,
                         testing::Values(TitleCase{"Europe/London", utc(2026, 3, 3, 7, 5, 59), "Call 2026-03-03 07:05"},
                                         TitleCase{"UTC", utc(2026, 3, 3, 23, 59, 30), "Call 2026-03-03 23:59"},
                                         TitleCase{"UTC", utc(2026, 3, 4, 0, 0), "Call 2026-03-04 00:00"},
                                         TitleCase{"America/New_York", utc(2026, 1, 1, 0, 30), "Call 2025-12-31 19:30"},
                                         TitleCase{"Asia/Tokyo", utc(2026, 7, 1, 15, 0), "Call 2026-07-02 00:00"}));

}  // namespace
}  // namespace quorvane::storage
