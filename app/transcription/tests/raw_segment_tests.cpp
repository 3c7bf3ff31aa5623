#include <gtest/gtest.h>

#include "app/transcription/engine_kind.hpp"
#include "app/transcription/raw_segment.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"

namespace quorvane::transcription {
namespace {

TEST(RawSegmentJson, LeavesAbsentFieldsOutAndReadsThemBackAsAbsent) {
    RawSegment bare;
    bare.start = 1.5;
    bare.end = 2.25;
    bare.text = " hello";
    const auto json = bare.toJson();
    EXPECT_EQ(platform::writeJson(json, {.sortedKeys = true}), R"({"end":2.25,"start":1.5,"text":" hello"})");
    EXPECT_EQ(RawSegment::fromJson(json), bare);
}

TEST(RawSegmentJson, RoundTripsEveryField) {
    RawSegment full{0, 1.5, "Hi there", 0.75f, "en", 0.125f,
                    std::vector<RawSegment::Word>{{" Hi", 0, 0.5}, {" there", 0.5, 1.5}}};
    const auto text = platform::writeJson(full.toJson());
    EXPECT_EQ(RawSegment::fromJson(platform::parseJson(text)), full);

    RawSegment noWords = full;
    noWords.words = std::vector<RawSegment::Word>{};
    RawSegment absentWords = full;
    absentWords.words.reset();
    EXPECT_NE(noWords, absentWords) << "an empty word list is not an absent one";
    EXPECT_EQ(RawSegment::fromJson(noWords.toJson()), noWords);
}

TEST(RawSegmentJson, RefusesAMissingOrMistypedMember) {
    for (const char* text : {R"({"start":0,"end":1})", R"({"start":"0","end":1,"text":"a"})",
                             R"({"start":0,"end":1,"text":"a","words":[{"text":"a","start":0}]})"}) {
        EXPECT_THROW(RawSegment::fromJson(platform::parseJson(text)), platform::JsonError) << text;
    }
}

TEST(EngineKindRawValue, NamesAndIds) {
    EXPECT_EQ(allEngineKinds[0], EngineKind::whisper);
    EXPECT_EQ(allEngineKinds[1], EngineKind::apple);
    for (const auto kind : allEngineKinds) {
        EXPECT_EQ(engineKindFromRawValue(rawValue(kind)), kind);
        EXPECT_EQ(engineKind(engineID(kind)), kind);
    }
    EXPECT_EQ(rawValue(EngineKind::whisper), "whisper");
    EXPECT_EQ(engineID(EngineKind::apple), "apple-speechtranscriber");
    EXPECT_EQ(engineKind("whisper"), std::nullopt) << "a raw value is no engine id";
    EXPECT_EQ(engineKindFromRawValue("Whisper"), std::nullopt);
    EXPECT_EQ(engineKindFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace quorvane::transcription
