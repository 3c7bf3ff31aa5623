#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/storage/recording_meta.hpp"
#include "app/storage/tests/document_fixtures.hpp"
#include "app/storage/tests/transcript_fixtures.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/json_reader.hpp"
#include "platform/base/json_writer.hpp"
#include "platform/base/temporary_folder.hpp"

namespace quorvane::storage {
namespace {

using namespace std::chrono;
using namespace testing_fixtures;
using platform::JsonValue;

JsonValue fullTranscriptJson() { return platform::parseJson(golden("transcript-full.json")); }
JsonValue& firstSegment(JsonValue& json) { return json.find("segments")->asArray()[0]; }
// What the golden file holds, built in memory.
Transcript fullTranscript() {
    Transcript transcript = transcriptOf({});
    transcript.engine = "osmilune:large-v3-v20240930_turbo_632MB";
    transcript.createdAt = platform::Date{sys_days{2026y / 3 / 3} + 7h};
    transcript.locale = "en";
    Transcript::Segment hello = phrase(me(), 0, 2.25, "Hello, can you hear me?");
    hello.confidence = 0.6f;
    hello.language = "en";
    hello.noSpeechProb = 0.01f;
    transcript.segments = {hello, phrase(p(1), 2.5, 3.5, "Yes."),
                           phrase(p(2), 3.5, 4, "Thanks for watching!", Transcript::DropReason::stock),
                           phrase(others(), 4.2, 5.1, "Can you hear me?", Transcript::DropReason::echo)};
    Transcript::Participant ann = person(1, 12.5, "Ann / Sales");
    ann.embedding = std::vector<float>{0.5f, -0.25f, 0.1f};
    Transcript::Participant guest = person(2, 0.3, std::nullopt, "Guest");
    guest.suggestion->similarity = 0.83;
    transcript.participants = std::vector{ann, guest};
    transcript.turns = std::vector<Transcript::Turn>{{1, 2.5, 3.5}, {2, 3.5, 4}};
    return transcript;
}

TEST(TranscriptDocument, WritesTheDocumentFormAndReadsItBack) {
    const Transcript transcript = fullTranscript();
    EXPECT_EQ(transcript.encoded(), golden("transcript-full.json"));
    EXPECT_EQ(Transcript::decode(golden("transcript-full.json")), transcript);
}

TEST(TranscriptDocument, EveryNumberReadsBackExactly) {
    Transcript transcript = fullTranscript();
    transcript.segments[0].start = 0.1 + 0.2;
    transcript.segments[0].end = 1e-7;
    transcript.segments[0].confidence = 0.1f + 0.2f;
    transcript.segments[0].noSpeechProb = 1.17549435e-38f;
    (*transcript.participants)[0].speechSec = 123456789.123456789;
    (*transcript.participants)[0].embedding = std::vector<float>{1e38f, -1e-45f, 0.3f};
    (*transcript.participants)[1].suggestion->similarity = 2.0 / 3.0;
    (*transcript.participants)[1].number = INT64_MAX;
    EXPECT_EQ(Transcript::decode(transcript.encoded()), transcript);
}

TEST(TranscriptDocument, CreatedAtIsKeptToTheWholeSecond) {
    Transcript transcript = fullTranscript();
    transcript.createdAt += 900ms;
    const Transcript back = Transcript::decode(transcript.encoded());
    EXPECT_EQ(back.createdAt, fullTranscript().createdAt);
}

TEST(TranscriptDocument, AbsentAndEmptyListsStayDistinct) {
    for (const char* key : {"participants", "turns"}) {
        JsonValue absent = fullTranscriptJson();
        removeKey(absent, key);
        const std::string withoutKey = Transcript::decode(platform::writeJson(absent)).encoded();
        EXPECT_EQ(platform::parseJson(withoutKey).find(key), nullptr) << key;

        JsonValue empty = fullTranscriptJson();
        empty.set(key, JsonValue::array());
        const Transcript read = Transcript::decode(platform::writeJson(empty));
        const JsonValue reread = platform::parseJson(read.encoded());
        const JsonValue* written = reread.find(key);
        ASSERT_NE(written, nullptr) << key;
        EXPECT_EQ(*written, JsonValue::array()) << key;
    }
    JsonValue empty = fullTranscriptJson();
    empty.set("participants", JsonValue::array()).set("turns", nullptr);
    const Transcript read = Transcript::decode(platform::writeJson(empty));
    EXPECT_EQ(read.participants, std::vector<Transcript::Participant>{});
    EXPECT_EQ(read.turns, std::nullopt);
}

TEST(TranscriptDocument, NullOptionalMembersReadAsNoValueAndAreNotWritten) {
    JsonValue json = fullTranscriptJson();
    firstSegment(json).set("confidence", nullptr).set("language", nullptr).set("noSpeechProb", nullptr);
    json.set("locale", nullptr);
    const Transcript read = Transcript::decode(platform::writeJson(json));
    EXPECT_EQ(read.segments[0].confidence, std::nullopt);
    EXPECT_EQ(read.segments[0].language, std::nullopt);
    EXPECT_EQ(read.locale, std::nullopt);
    const std::string written = read.encoded();
    EXPECT_EQ(written.find("null"), std::string::npos);
    EXPECT_EQ(written.find("confidence"), std::string::npos);
}

TEST(TranscriptDocument, UnknownMembersAreIgnoredAndDropped) {
    JsonValue json = fullTranscriptJson();
    json.set("version", 3);
    firstSegment(json).set("words", JsonValue::Array{1, 2});
    EXPECT_EQ(Transcript::decode(platform::writeJson(json)).encoded(), golden("transcript-full.json"));
}

struct SpeakerTextCase {
    const char* stored;
    std::optional<Transcript::Speaker> speaker;  // nullopt: unreadable
    const char* written;
};

class SpeakerText : public testing::TestWithParam<SpeakerTextCase> {};

TEST_P(SpeakerText, ReadsAndWritesBackOrFailsTheWholeDocument) {
    const auto& param = GetParam();
    JsonValue json = fullTranscriptJson();
    firstSegment(json).set("speaker", param.stored);
    const std::string text = platform::writeJson(json);
    if (!param.speaker) {
        try {
            Transcript::decode(text);
            ADD_FAILURE() << param.stored << " was accepted";
        } catch (const platform::JsonError& error) {
            EXPECT_STREQ(error.what(), ("Unknown speaker " + std::string(param.stored)).c_str());
        }
        return;
    }
    const Transcript read = Transcript::decode(text);
    EXPECT_EQ(read.segments[0].speaker, *param.speaker) << param.stored;
    EXPECT_EQ(read.segments[0].speaker.text(), param.written);
    JsonValue back = platform::parseJson(read.encoded());
    EXPECT_EQ(firstSegment(back).member("speaker"), JsonValue(param.written));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SpeakerText,
    testing::Values(SpeakerTextCase{"me", Transcript::Speaker::me(), "me"},
                    SpeakerTextCase{"others", Transcript::Speaker::others(), "others"},
                    SpeakerTextCase{"speaker_3", Transcript::Speaker::participant(3), "speaker_3"},
                    SpeakerTextCase{"speaker_007", Transcript::Speaker::participant(7), "speaker_7"},
                    SpeakerTextCase{"speaker_+7", Transcript::Speaker::participant(7), "speaker_7"},
                    SpeakerTextCase{"speaker_9223372036854775807", Transcript::Speaker::participant(INT64_MAX),
                                    "speaker_9223372036854775807"},
                    SpeakerTextCase{"speaker_9223372036854775808", std::nullopt, ""},
                    SpeakerTextCase{"speaker_0", std::nullopt, ""},
                    SpeakerTextCase{"speaker_-2", std::nullopt, ""},
                    SpeakerTextCase{"speaker_", std::nullopt, ""},
                    SpeakerTextCase{"speaker_+", std::nullopt, ""},
                    SpeakerTextCase{"speaker_++1", std::nullopt, ""},
                    SpeakerTextCase{"speaker_x1", std::nullopt, ""},
                    SpeakerTextCase{"speaker_1 ", std::nullopt, ""},
                    SpeakerTextCase{"speaker_ 1", std::nullopt, ""},
                    SpeakerTextCase{"speaker_1.0", std::nullopt, ""},
                    SpeakerTextCase{"Speaker_1", std::nullopt, ""},
                    SpeakerTextCase{"ME", std::nullopt, ""},
                    SpeakerTextCase{"", std::nullopt, ""}));

TEST(TranscriptDocument, SpeakersAreEqualByCaseAndNumber) {
    EXPECT_EQ(Transcript::Speaker::participant(2), Transcript::Speaker::participant(2));
    EXPECT_NE(Transcript::Speaker::participant(2), Transcript::Speaker::participant(3));
    EXPECT_NE(Transcript::Speaker::me(), Transcript::Speaker::others());
    const std::hash<Transcript::Speaker> hash;
    EXPECT_EQ(hash(Transcript::Speaker::participant(2)), hash(Transcript::Speaker::participant(2)));
}

TEST(TranscriptDocument, DroppedPhrasesStayInTheDocumentButAreNotVisible) {
    const Transcript transcript = fullTranscript();
    const auto visible = transcript.visibleSegments();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0], transcript.segments[0]);
    EXPECT_EQ(visible[1], transcript.segments[1]);
    EXPECT_EQ(transcript.segments.size(), 4u);
}

class TranscriptUnreadable : public testing::TestWithParam<BrokenCase> {};

TEST_P(TranscriptUnreadable, AsAWhole) {
    JsonValue json = fullTranscriptJson();
    GetParam().change(json);
    EXPECT_THROW(Transcript::decode(platform::writeJson(json)), platform::JsonError) << GetParam().description;
}

JsonValue& participant(JsonValue& json, std::size_t index) { return json.find("participants")->asArray()[index]; }

INSTANTIATE_TEST_SUITE_P(
    Table, TranscriptUnreadable,
    testing::Values(
        BrokenCase{"unknown drop reason", [](JsonValue& j) { firstSegment(j).set("dropped", "noise"); }},
        BrokenCase{"drop reason in capitals", [](JsonValue& j) { firstSegment(j).set("dropped", "Stock"); }},
        BrokenCase{"speaker as object", [](JsonValue& j) { firstSegment(j).set("speaker", JsonValue::object()); }},
        BrokenCase{"start as text", [](JsonValue& j) { firstSegment(j).set("start", "0"); }},
        BrokenCase{"no text", [](JsonValue& j) { removeKey(firstSegment(j), "text"); }},
        BrokenCase{"null end", [](JsonValue& j) { firstSegment(j).set("end", nullptr); }},
        BrokenCase{"confidence as text", [](JsonValue& j) { firstSegment(j).set("confidence", "0.5"); }},
        BrokenCase{"no segments", [](JsonValue& j) { removeKey(j, "segments"); }},
        BrokenCase{"no engine", [](JsonValue& j) { removeKey(j, "engine"); }},
        BrokenCase{"date without zone", [](JsonValue& j) { j.set("createdAt", "2026-03-03T07:00:00"); }},
        BrokenCase{"date as number", [](JsonValue& j) { j.set("createdAt", 1772521200); }},
        BrokenCase{"malformed id", [](JsonValue& j) { j.set("id", "../etc"); }},
        BrokenCase{"fractional participant number", [](JsonValue& j) { participant(j, 0).set("number", 1.5); }},
        BrokenCase{"no speechSec", [](JsonValue& j) { removeKey(participant(j, 0), "speechSec"); }},
        BrokenCase{"embedding element as text",
                   [](JsonValue& j) { participant(j, 0).set("embedding", JsonValue::Array{"0.5"}); }},
        BrokenCase{"suggestion without similarity",
                   [](JsonValue& j) { removeKey(*participant(j, 1).find("suggestion"), "similarity"); }},
        BrokenCase{"turn without participant",
                   [](JsonValue& j) { removeKey(j.find("turns")->asArray()[0], "participant"); }},
        BrokenCase{"participants as object", [](JsonValue& j) { j.set("participants", JsonValue::object()); }},
        BrokenCase{"not an object", [](JsonValue& j) { j = JsonValue::Array{1}; }}));

TEST(TranscriptDocument, NotJsonIsUnreadable) {
    EXPECT_THROW(Transcript::decode("{\"id\": "), platform::JsonError);
    EXPECT_THROW(Transcript::decode(""), platform::JsonError);
}

TEST(TranscriptFile, IsNamedByTheUpperCaseIdAndReplacedByTheNextWrite) {
    platform::TemporaryFolder folder;
    Transcript transcript = fullTranscript();
    transcript.id = *platform::Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    transcript.write(folder.path());
    transcript.segments.pop_back();
    transcript.write(folder.path());

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"transcript-E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json"});
    EXPECT_EQ(Transcript::read(folder.path(), transcript.id), transcript);

    struct stat info{};
    ASSERT_EQ(::stat((folder.path() / names[0]).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(TranscriptFile, AFailedWriteLeavesTheEarlierFile) {
    platform::TemporaryFolder folder;
    const Transcript transcript = fullTranscript();
    transcript.write(folder.path());
    const auto path = folder.path() / Transcript::fileName(transcript.id);

    for (double bad : {std::nan(""), double(INFINITY)}) {
        Transcript broken = transcript;
        (*broken.participants)[1].suggestion->similarity = bad;
        EXPECT_THROW(broken.write(folder.path()), platform::JsonError);
        broken = transcript;
        (*broken.participants)[0].embedding->push_back(static_cast<float>(bad));
        EXPECT_THROW(broken.write(folder.path()), platform::JsonError);
    }
    EXPECT_EQ(platform::readFile(path), golden("transcript-full.json"));

    EXPECT_THROW(transcript.write(folder.path() / "missing"), platform::FileError);
    EXPECT_THROW(Transcript::read(folder.path() / "missing", transcript.id), platform::FileError);
}

struct LabelCase {
    const char* description;
    std::optional<std::vector<Transcript::Participant>> participants;
    Transcript::Speaker speaker;
    const char* label;
};

class SpeakerLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(SpeakerLabel, ShowsNameSuggestionNumberOrTheOtherSide) {
    const Transcript transcript = transcriptOf({}, GetParam().participants);
    EXPECT_EQ(transcript.label(GetParam().speaker), GetParam().label) << GetParam().description;
}


INSTANTIATE_TEST_SUITE_P(
    Table, SpeakerLabel,
    testing::Values(
        LabelCase{"me", People{person(1, 1, "Ann")}, me(), "Me"},
        LabelCase{"others", People{person(1, 1, "Ann"), person(2)}, others(), "Others"},
        LabelCase{"named", People{person(1), person(3, 0, "Ann", "Guest")}, p(3), "Ann"},
        LabelCase{"empty name with suggestion", People{person(3, 0, "", "Guest")}, p(3), "Guest?"},
        LabelCase{"empty name, two entries", People{person(3, 0, ""), person(4)}, p(3), "Speaker 3"},
        LabelCase{"empty name, single entry", People{person(3, 0, "")}, p(3), "Others"},
        LabelCase{"not in a list of three", People{person(1), person(2), person(3)}, p(5), "Speaker 5"},
        LabelCase{"not in a list of one", People{person(1, 0, "Ann")}, p(5), "Others"},
        LabelCase{"empty list", People{}, p(1), "Others"},
        LabelCase{"no list", std::nullopt, p(1), "Others"},
        LabelCase{"first of two with one number", People{person(2, 0, "Ann"), person(2, 0, "Bob")}, p(2), "Ann"}));

}  // namespace
}  // namespace quorvane::storage
