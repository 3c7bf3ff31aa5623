#include <gtest/gtest.h>

#include "app/library/embedding_blob.hpp"
#include "app/library/tests/library_fixture.hpp"

namespace quorvane::library {
namespace {

using testing_support::id;
using testing_support::LibraryFixture;

struct EmbeddingRow {
    std::int64_t id;
    std::string profileName;
    std::string transcriptId;
    int participant;
    double speechSec;
    std::string createdAt;
};

std::vector<EmbeddingRow> embeddingRows(const LibraryDatabase& database) {
    return database.queue.read([](Database& db) {
        std::vector<EmbeddingRow> rows;
        db.forEachRow(
            "SELECT e.id, p.name, e.transcriptId, e.participant, e.speechSec, e.createdAt "
            "FROM voice_embedding e JOIN voice_profile p ON p.id = e.profileId ORDER BY e.id",
            [&](const SqlRow& row) {
                rows.push_back({row.get<std::int64_t>("id"), row.get<std::string>("name"),
                                row.get<std::string>("transcriptId"), row.get<int>("participant"),
                                row.get<double>("speechSec"), row.get<std::string>("createdAt")});
            });
        return rows;
    });
}

std::vector<std::string> profileNames(const LibraryDatabase& database) {
    std::vector<std::string> names;
    for (const auto& profile : database.voiceProfiles()) names.push_back(profile.name);
    return names;
}

TEST(VoiceProfiles, NamingWithAnExistingNameInOtherCaseJoinsThatPerson) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("Anna Berg", {1, 0}, 10, id(1), 1);
    fixture.database.rememberVoice("ANNA berg", {0, 1}, 20, id(2), 2);
    EXPECT_EQ(fixture.database.voiceProfiles().size(), 1u);
    EXPECT_EQ(profileNames(fixture.database), std::vector<std::string>{"Anna Berg"});
    EXPECT_EQ(fixture.database.voiceProfiles()[0].embeddings, (std::vector<std::vector<float>>{{1, 0}, {0, 1}}));
}

TEST(VoiceProfiles, RenamingASpeakerMovesItsVoiceAndDropsTheEmptiedPerson) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("P", {1, 2}, 10, id(1), 2);
    fixture.database.queue.write([](Database& db) {
        db.execute("UPDATE voice_embedding SET createdAt = '2020-01-01 00:00:00.000'");
    });
    fixture.database.rememberVoice("Q", {3, 4}, 12, id(1), 2);

    const auto rows = embeddingRows(fixture.database);
    ASSERT_EQ(rows.size(), 1u) << "one voice per transcript participant";
    EXPECT_EQ(rows[0].profileName, "Q");
    EXPECT_EQ(rows[0].speechSec, 12);
    EXPECT_EQ(rows[0].createdAt, "2020-01-01 00:00:00.000") << "an update keeps the first storing time";
    EXPECT_EQ(profileNames(fixture.database), std::vector<std::string>{"Q"});
    EXPECT_EQ(fixture.database.voiceProfiles()[0].embeddings, (std::vector<std::vector<float>>{{3, 4}}));
}

TEST(VoiceProfiles, ListsPeopleInCaseInsensitiveOrderWithVoicesInFirstStoredOrder) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("bob", {1}, 1, id(1), 1);
    fixture.database.rememberVoice("Alice", {2}, 1, id(1), 2);
    fixture.database.rememberVoice("bob", {3}, 1, id(2), 1);
    fixture.database.rememberVoice("bob", {4}, 1, id(1), 1);  // replaces the first voice in its place
    fixture.database.rememberVoice("Carol", {}, 1, id(3), 1);
    const auto profiles = fixture.database.voiceProfiles();
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(profiles[0].name, "Alice");
    EXPECT_EQ(profiles[1].name, "bob");
    EXPECT_EQ(profiles[1].embeddings, (std::vector<std::vector<float>>{{4}, {3}}));
    EXPECT_EQ(profiles[2].embeddings, (std::vector<std::vector<float>>{{}}));

    EXPECT_EQ(fixture.database.voices(profiles[1].id),
              (std::map<platform::Uuid, std::set<std::int64_t>>{{id(1), {1}}, {id(2), {1}}}));
}

TEST(VoiceProfiles, VoicesOfAPersonGroupParticipantsByTranscript) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("Ann", {1}, 1, id(7), 1);
    fixture.database.rememberVoice("Ann", {1}, 1, id(7), 3);
    const auto ann = fixture.database.voiceProfiles().at(0).id;
    EXPECT_EQ(fixture.database.voices(ann), (std::map<platform::Uuid, std::set<std::int64_t>>{{id(7), {1, 3}}}));
    EXPECT_TRUE(fixture.database.voices(id(99)).empty());
}

TEST(VoiceProfiles, ForgettingTheLastVoiceDeletesThePersonAndTags) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("Ann", {1}, 1, id(1), 1);
    fixture.database.rememberVoice("Ann", {1}, 1, id(2), 1);
    const auto ann = fixture.database.voiceProfiles().at(0).id;
    fixture.database.setTags({"work"}, ann);

    fixture.database.forgetVoice(id(1), 1);
    fixture.database.forgetVoice(id(1), 1);  // nothing left to forget
    EXPECT_EQ(profileNames(fixture.database), std::vector<std::string>{"Ann"});
    fixture.database.forgetVoice(id(2), 1);
    EXPECT_TRUE(fixture.database.voiceProfiles().empty());

    fixture.database.rememberVoice("Ann", {1}, 1, id(3), 1);
    EXPECT_EQ(fixture.database.people().at(0).tags, std::vector<std::string>()) << "a new Ann starts without tags";
}

TEST(VoiceProfiles, RenamingOnlyTheCaseIsAPlainRename) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("pat", {1}, 1, id(1), 1);
    const auto pat = fixture.database.voiceProfiles().at(0).id;
    fixture.database.renameVoiceProfile(pat, "PAT");
    EXPECT_EQ(fixture.database.voiceProfiles(), (std::vector<VoiceProfile>{{pat, "PAT", {{1}}}}));
}

TEST(VoiceProfiles, RenamingToAnotherPersonsNameMergesIntoThatPerson) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("Pat", {1}, 1, id(1), 1);
    fixture.database.rememberVoice("Quinn", {2}, 1, id(1), 2);
    const auto profiles = fixture.database.voiceProfiles();
    const auto pat = profiles.at(0).id, quinn = profiles.at(1).id;
    fixture.database.setTags({"Work", "golf"}, pat);
    fixture.database.setTags({"work"}, quinn);

    fixture.database.renameVoiceProfile(pat, "QUINN");
    EXPECT_EQ(fixture.database.voiceProfiles(), (std::vector<VoiceProfile>{{quinn, "Quinn", {{1}, {2}}}}));
    EXPECT_EQ(fixture.database.people().at(0).tags, (std::vector<std::string>{"work", "golf"}));

    fixture.database.renameVoiceProfile(id(42), "Quinn");  // no such profile
    fixture.database.deleteVoiceProfile(id(42));
    fixture.database.setTags({"x"}, id(42));
    EXPECT_EQ(fixture.database.people().at(0).tags, (std::vector<std::string>{"work", "golf"}));
}

TEST(VoiceProfiles, DeletingAPersonDeletesTheirVoices) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("Ann", {1}, 1, id(1), 1);
    fixture.database.rememberVoice("Bo", {1}, 1, id(1), 2);
    fixture.database.deleteVoiceProfile(fixture.database.voiceProfiles().at(0).id);
    EXPECT_EQ(profileNames(fixture.database), std::vector<std::string>{"Bo"});
    EXPECT_EQ(fixture.count("voice_embedding"), 1);
}

struct TagCase {
    std::vector<std::string> given;
    std::vector<std::string> normalized;
};
class TagNormalization : public testing::TestWithParam<TagCase> {};
TEST_P(TagNormalization, TrimsDropsEmptyAndKeepsTheFirstFormOfEachTag) {
    EXPECT_EQ(LibraryDatabase::normalizeTags(GetParam().given), GetParam().normalized);
}
INSTANTIATE_TEST_SUITE_P(
    Tags, TagNormalization,
    testing::Values(TagCase{{" a ", "", "A", "b"}, {"a", "b"}}, TagCase{{"Work", "work", "WORK"}, {"Work"}},
                    TagCase{{"\n\tclient\u00A0", "   "}, {"client"}},
                    TagCase{{"\u00C9T\u00C9", "\u00E9t\u00E9", "b", "a"}, {"\u00C9T\u00C9", "b", "a"}}));

TEST(VoiceProfiles, StoresNormalizedTagsAndReadsBadTagTextAsNoTags) {
    LibraryFixture fixture;
    fixture.database.rememberVoice("Ann", {1}, 1, id(1), 1);
    const auto ann = fixture.database.voiceProfiles().at(0).id;
    fixture.database.setTags({" a ", "", "A", "b/c \"q\""}, ann);
    fixture.database.queue.read([](Database& db) {
        db.forEachRow("SELECT tags FROM voice_profile", [](const SqlRow& row) {
            EXPECT_EQ(row.get<std::string>("tags"), R"(["a","b\/c \"q\""])");
        });
    });
    EXPECT_EQ(fixture.database.people().at(0).tags, (std::vector<std::string>{"a", "b/c \"q\""}));

    for (const char* bad : {"work, golf", "{\"a\":1}", "[1, 2]"}) {
        fixture.database.queue.write([&](Database& db) { db.execute("UPDATE voice_profile SET tags = ?", bad); });
        EXPECT_EQ(fixture.database.people().at(0).tags, std::vector<std::string>()) << bad;
    }
}

TEST(EmbeddingBlob, IsLittleEndianFloatsAndIgnoresTrailingBytes) {
    EXPECT_EQ(encodeEmbedding({1.0f, -2.5f}), (Blob{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0}));
    EXPECT_EQ(decodeEmbedding({0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x20, 0xC0, 0x01, 0x02}),
              (std::vector<float>{1.0f, -2.5f}));
    EXPECT_EQ(decodeEmbedding({0x00, 0x00, 0x80}), std::vector<float>());
}

}  // namespace
}  // namespace quorvane::library
