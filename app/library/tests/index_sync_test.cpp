#include <gtest/gtest.h>

#include "app/library/database_error.hpp"
#include "app/library/library_date.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::library {
namespace {

using diagnostics::LogLevel;
using storage::RecordingMeta;
using storage::RecordingStore;
using testing_support::id;
using testing_support::LibraryFixture;
using Ref = RecordingMeta::TranscriptRef;

using testing_support::at;

Ref transcriptRef(int transcript, Ref::Status status = Ref::Status::done, std::optional<std::string> locale = "en") {
    return Ref{id(transcript), "whisper", at("2026-03-01 10:00:00.000"), status, std::move(locale), std::nullopt};
}

using storage::Transcript;
using People = std::vector<Transcript::Participant>;

Transcript document(int transcript, std::vector<Transcript::Segment> segments = {},
                    std::optional<People> participants = std::nullopt) {
    Transcript t;
    t.id = id(transcript);
    t.engine = "whisper";
    t.createdAt = at("2026-03-01 10:00:00.000");
    t.segments = std::move(segments);
    t.participants = std::move(participants);
    return t;
}

Transcript::Segment said(std::optional<int> participant, double start, std::string text,
                         std::optional<Transcript::DropReason> dropped = std::nullopt) {
    Transcript::Segment segment;
    segment.speaker = participant ? Transcript::Speaker::participant(*participant) : Transcript::Speaker::me();
    segment.start = start;
    segment.end = start + 2;
    segment.text = std::move(text);
    segment.dropped = dropped;
    return segment;
}

Transcript::Participant participant(int number, std::optional<std::string> name, double speechSec,
                                    std::optional<std::vector<float>> embedding = std::nullopt,
                                    std::optional<Transcript::Participant::Suggestion> suggestion = std::nullopt) {
    return {number, std::move(name), speechSec, std::move(embedding), std::move(suggestion)};
}

// Recording folders with real meta data and transcript files on disk.
struct SyncFixture : LibraryFixture {
    test_support::AppLogLines logLines{"library"};
    std::vector<test_support::AppLogLines::Entry> log;  // the lines of the last sync

    std::filesystem::path folderOf(int recording) const { return folder / ("rec-" + std::to_string(recording)); }

    // The entry of a recording folder; its transcript documents are written into it.
    RecordingStore::Entry entry(int recording, std::optional<std::vector<Ref>> transcripts,
                                const std::vector<Transcript>& documents = {}) const {
        RecordingMeta meta;
        meta.id = id(recording);
        meta.title = "Call " + std::to_string(recording);
        meta.startedAt = at("2026-03-01 09:00:00.000");
        meta.durationSec = 600.0;
        meta.status = RecordingMeta::Status::done;
        meta.transcripts = std::move(transcripts);
        platform::createPrivateDirectories(folderOf(recording));
        for (const auto& d : documents) d.write(folderOf(recording));
        return {folderOf(recording), meta};
    }

    void sync(const std::vector<RecordingStore::Entry>& entries) {
        logLines.clear();
        try {
            database.sync(entries);
        } catch (...) {
            log = logLines.entries();
            throw;
        }
        log = logLines.entries();
    }

    std::vector<std::string> column(const std::string& sql) const {
        return database.queue.read([&](Database& db) {
            std::vector<std::string> values;
            db.forEachRow(sql, [&](const SqlRow& row) {
                values.push_back(row.isNull("v") ? "NULL" : row.get<std::string>("v"));
            });
            return values;
        });
    }
};

TEST(IndexSync, IndexesNewTranscriptsOnceAndLogsCounts) {
    SyncFixture fixture;
    std::vector<RecordingStore::Entry> entries;
    for (int r = 1; r <= 10; ++r) {
        entries.push_back(fixture.entry(r, std::vector{transcriptRef(100 + r)},
                                        {document(100 + r,
                                                  {said(std::nullopt, 1, "hello budget"), said(1, 3, "yes"),
                                                   said(1, 5, "hidden budget", Transcript::DropReason::echo)},
                                                  People{participant(1, {}, 4)})}));
    }
    fixture.sync(entries);
    EXPECT_EQ(fixture.log, (std::vector<test_support::AppLogLines::Entry>{
                               {LogLevel::notice, "index: 10 transcript(s) added, 0 recording(s) removed"}}));
    EXPECT_EQ(fixture.count("transcript"), 10);
    EXPECT_EQ(fixture.count("segment"), 20);
    EXPECT_EQ(fixture.count("participant"), 10);
    const auto matches = fixture.database.search("budget", 3);
    ASSERT_EQ(matches.size(), 10u);
    EXPECT_EQ(matches.at(id(1)).count, 1) << "a dropped phrase is not indexed";

    // An indexed transcript is never read again: with its files gone, nothing is logged.
    for (int r = 1; r <= 10; ++r) std::filesystem::remove(fixture.folderOf(r) / Transcript::fileName(id(100 + r)));
    fixture.sync(entries);
    EXPECT_TRUE(fixture.log.empty());
    EXPECT_EQ(fixture.count("transcript"), 10);
}

TEST(IndexSync, RemovesRecordingsAndReferencesThatAreGoneButKeepsVoices) {
    SyncFixture fixture;
    auto first = fixture.entry(1, std::vector{transcriptRef(11), transcriptRef(12)},
                               {document(11, {said(1, 0, "alpha")}, People{participant(1, "Ann", 9, std::vector<float>{1, 0})}),
                                document(12, {said(std::nullopt, 0, "beta")})});
    auto second = fixture.entry(2, std::vector{transcriptRef(21)}, {document(21, {said(std::nullopt, 0, "gamma")})});
    fixture.sync({first, second});
    ASSERT_EQ(fixture.count("transcript"), 3);

    first.meta.transcripts = std::vector{transcriptRef(12)};  // transcript 11 deleted by the user
    fixture.sync({first});
    EXPECT_EQ(fixture.log.back().second, "index: 0 transcript(s) added, 1 recording(s) removed");
    EXPECT_EQ(fixture.column("SELECT id AS v FROM transcript"), std::vector<std::string>{id(12).toString()});
    EXPECT_EQ(fixture.column("SELECT text AS v FROM segment"), std::vector<std::string>{"beta"});
    EXPECT_EQ(fixture.count("participant"), 0);
    EXPECT_TRUE(fixture.database.search("alpha gamma", 3).empty());
    EXPECT_EQ(fixture.count("voice_embedding"), 1) << "named voices outlive the index";

    first.meta.transcripts.reset();
    fixture.sync({first});
    EXPECT_EQ(fixture.count("transcript"), 0) << "no references: every transcript row goes";
    fixture.sync({});
    EXPECT_EQ(fixture.count("recording"), 0);
    EXPECT_EQ(fixture.log.back().second, "index: 0 transcript(s) added, 1 recording(s) removed");
}

TEST(IndexSync, WritesRecordingRowsWithTheLocaleOfTheLastFinishedTranscript) {
    struct Case {
        std::vector<Ref> references;
        const char* locale;
    };
    const std::vector<Case> cases = {
        {{transcriptRef(11, Ref::Status::done, "en"), transcriptRef(12, Ref::Status::failed, "fr"),
          transcriptRef(13, Ref::Status::done, "de")},
         "de"},
        {{transcriptRef(11, Ref::Status::done, "en"), transcriptRef(12, Ref::Status::failed, "fr")}, "en"},
        {{transcriptRef(12, Ref::Status::failed, "fr")}, "NULL"},
        {{transcriptRef(11, Ref::Status::done, "en"), transcriptRef(14, Ref::Status::done, std::nullopt)}, "NULL"},
    };
    for (const auto& c : cases) {
        SyncFixture fixture;
        auto e = fixture.entry(1, c.references, {document(11), document(13), document(14)});
        e.folder /= "";  // a trailing slash still names the folder
        fixture.sync({e});
        EXPECT_EQ(fixture.column("SELECT locale AS v FROM recording"), std::vector<std::string>{c.locale});
        EXPECT_EQ(fixture.column("SELECT title || '|' || startedAt || '|' || durationSec || '|' || folderName || '|' "
                                 "|| status AS v FROM recording"),
                  std::vector<std::string>{"Call 1|2026-03-01 09:00:00.000|600.0|rec-1|done"});
    }
}

TEST(IndexSync, IndexesAFailedReferenceWithoutReadingAFile) {
    SyncFixture fixture;
    const auto e = fixture.entry(1, std::vector{transcriptRef(11, Ref::Status::failed)});
    fixture.sync({e});
    EXPECT_EQ(fixture.column("SELECT status AS v FROM transcript"), std::vector<std::string>{"failed"});
    EXPECT_EQ(fixture.log.back().second, "index: 1 transcript(s) added, 0 recording(s) removed");
    fixture.sync({e});
    EXPECT_TRUE(fixture.log.empty());
}

TEST(IndexSync, RetriesAnUnreadableTranscriptAtEveryRun) {
    SyncFixture fixture;
    const auto missing = fixture.entry(1, std::vector{transcriptRef(11)});
    const auto broken = fixture.entry(2, std::vector{transcriptRef(12)});
    platform::writeFileAtomically(broken.folder / Transcript::fileName(id(12)), "{\"id\": ");
    const std::string missingLine =
        "index: couldn't read transcript-" + id(11).toString() + ".json: No such file or directory";
    const std::string brokenPrefix = "index: couldn't read transcript-" + id(12).toString() + ".json: ";
    for (int run = 0; run < 2; ++run) {
        fixture.sync({missing, broken});
        ASSERT_EQ(fixture.log.size(), 2u) << "run " << run;
        EXPECT_EQ(fixture.log[0], std::make_pair(LogLevel::error, missingLine));
        EXPECT_EQ(fixture.log[1].second.substr(0, brokenPrefix.size()), brokenPrefix);
        EXPECT_GT(fixture.log[1].second.size(), brokenPrefix.size()) << "the decoding error is described";
        EXPECT_EQ(fixture.count("transcript"), 0);
    }
    fixture.entry(1, std::nullopt, {document(11, {said(std::nullopt, 0, "found at last")})});
    fixture.sync({missing, broken});
    EXPECT_EQ(fixture.database.search("found", 3).size(), 1u);
}

TEST(IndexSync, StoresPhrasesAndParticipantsAsTheDocumentHasThem) {
    SyncFixture fixture;
    const People participants = {
        participant(1, "  Ann \n", 30, std::vector<float>{1, 0}, Transcript::Participant::Suggestion{"Bo", 0.7}),
        participant(2, std::string(), 20, std::vector<float>{0, 1}, Transcript::Participant::Suggestion{"Bo", 0.8}),
        participant(3, std::nullopt, 5),
        participant(4, std::string("   "), 5, std::vector<float>{1, 1}),
    };
    auto others = said(std::nullopt, 0.5, "\t hi there \n");
    others.speaker = Transcript::Speaker::others();
    others.end = 1.0;
    const auto e = fixture.entry(1, std::vector{transcriptRef(11)},
                                 {document(11,
                                           {others, said(1, 3, "dropped", Transcript::DropReason::sound),
                                            said(2, 4, "second"), said(1, 6, "first"), said(2, 8, " "),
                                            said(std::nullopt, 9, "me too")},
                                           participants)});
    fixture.sync({e});
    EXPECT_EQ(fixture.column("SELECT speaker || '|' || startSec || '|' || endSec || '|' || text AS v FROM segment "
                             "ORDER BY id"),
              (std::vector<std::string>{"others|0.5|1.0|hi there \n", "speaker_2|4.0|6.0|second",
                                        "speaker_1|6.0|8.0|first", "speaker_2|8.0|10.0|", "me|9.0|11.0|me too"}));
    EXPECT_EQ(fixture.column("SELECT number || '|' || coalesce(name, 'NULL') || '|' || speechSec || '|' || "
                             "coalesce(firstSec, 'NULL') || '|' || coalesce(suggestion, 'NULL') || '|' || "
                             "coalesce(similarity, 'NULL') AS v FROM participant ORDER BY number"),
              (std::vector<std::string>{"1|  Ann \n|30.0|6.0|NULL|0.7", "2|NULL|20.0|4.0|Bo|0.8",
                                        "3|NULL|5.0|NULL|NULL|NULL", "4|   |5.0|NULL|NULL|NULL"}));
    const auto profiles = fixture.database.voiceProfiles();
    ASSERT_EQ(profiles.size(), 1u) << "only a non-blank name with an embedding becomes a voice";
    EXPECT_EQ(profiles[0].name, "Ann");
}

TEST(IndexSync, RestoresVoicesFromNamedParticipantsIntoOnePersonPerName) {
    SyncFixture fixture;
    const auto e = fixture.entry(
        1, std::vector{transcriptRef(11), transcriptRef(12)},
        {document(11, {}, People{participant(1, "Ann", 30, std::vector<float>{1, 0})}),
         document(12, {}, People{participant(2, "ANN", 40, std::vector<float>{0, 1})})});
    fixture.database.rememberVoice("Ann", {5, 5}, 1, id(11), 1);  // already stored: left as it is
    fixture.sync({e});
    const auto profiles = fixture.database.voiceProfiles();
    ASSERT_EQ(profiles.size(), 1u);
    EXPECT_EQ(profiles[0].name, "Ann");
    EXPECT_EQ(profiles[0].embeddings, (std::vector<std::vector<float>>{{5, 5}, {0, 1}}));
}

TEST(IndexSync, LeavesOutDocumentsThatDoNotFitAndKeepsIndexingTheRest) {
    SyncFixture fixture;
    auto mismatched = document(99, {said(std::nullopt, 0, "mismatch")});
    const auto twice = document(21, {said(std::nullopt, 0, "copied")});
    const auto duplicateNumbers =
        document(31, {said(std::nullopt, 0, "duplicate")}, People{participant(1, {}, 1), participant(1, {}, 2)});
    std::vector<RecordingStore::Entry> entries = {
        fixture.entry(1, std::vector{transcriptRef(11)}),
        fixture.entry(2, std::vector{transcriptRef(21)}, {twice}),
        fixture.entry(3, std::vector{transcriptRef(21)}, {twice}),  // a copied folder under another id
        fixture.entry(4, std::vector{transcriptRef(31)}, {duplicateNumbers}),
        fixture.entry(5, std::vector{transcriptRef(41)}, {document(41, {said(std::nullopt, 0, "fine")})}),
    };
    platform::writeFileAtomically(entries[0].folder / Transcript::fileName(id(11)), mismatched.encoded());

    ASSERT_NO_THROW(fixture.sync(entries));
    EXPECT_EQ(fixture.column("SELECT text AS v FROM segment ORDER BY id"), (std::vector<std::string>{"copied", "fine"}));
    EXPECT_EQ(fixture.count("participant"), 0) << "the skipped document left no partial rows";
    std::vector<std::string> errors;
    for (const auto& [level, line] : fixture.log) {
        if (level == LogLevel::error) errors.push_back(line.substr(0, line.find(':', 7)));
    }
    EXPECT_EQ(errors, (std::vector<std::string>{"index: skipped transcript-" + id(11).toString() + ".json",
                                                "index: skipped transcript-" + id(21).toString() + ".json",
                                                "index: skipped transcript-" + id(31).toString() + ".json"}));
    EXPECT_EQ(fixture.log.back().second, "index: 2 transcript(s) added, 0 recording(s) removed");

    entries.push_back(fixture.entry(6, std::vector{transcriptRef(61)}, {document(61, {said(std::nullopt, 0, "later")})}));
    fixture.sync(entries);
    EXPECT_EQ(fixture.log.back().second, "index: 1 transcript(s) added, 0 recording(s) removed");
    EXPECT_EQ(fixture.database.search("later", 3).size(), 1u);
}

TEST(IndexSync, RollsTheWholeRunBackOnADatabaseError) {
    SyncFixture fixture;
    const auto good = fixture.entry(1, std::vector{transcriptRef(11)}, {document(11, {said(std::nullopt, 0, "kept")})});
    fixture.sync({good});
    auto refused = fixture.entry(2, std::vector{transcriptRef(21)}, {document(21, {said(std::nullopt, 0, "lost")})});
    refused.meta.title = "refused";
    const auto later = fixture.entry(3, std::vector{transcriptRef(31)}, {document(31, {said(std::nullopt, 0, "lost")})});
    fixture.database.queue.write([](Database& db) {
        db.executeScript(
            "CREATE TRIGGER refuse BEFORE INSERT ON recording WHEN new.title = 'refused' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });

    EXPECT_THROW(fixture.sync({later, refused}), DatabaseError);
    EXPECT_TRUE(fixture.log.empty());
    EXPECT_EQ(fixture.column("SELECT id AS v FROM recording"), std::vector<std::string>{id(1).toString()})
        << "the first recording's removal and the new rows were rolled back";
    EXPECT_TRUE(fixture.database.search("lost", 3).empty());
    EXPECT_EQ(fixture.database.search("kept", 3).size(), 1u);
}

TEST(IndexSync, UpdatesParticipantsOnlyOfIndexedTranscripts) {
    SyncFixture fixture;
    auto d = document(11, {said(1, 2, "hi")}, People{participant(1, {}, 3)});
    fixture.sync({fixture.entry(1, std::vector{transcriptRef(11)}, {d})});

    d.participants = People{participant(1, "Cy", 3), participant(2, {}, 1)};
    fixture.database.updateParticipants(d);
    EXPECT_EQ(fixture.column("SELECT number || coalesce(name, '-') AS v FROM participant ORDER BY number"),
              (std::vector<std::string>{"1Cy", "2-"}));

    EXPECT_NO_THROW(fixture.database.updateParticipants(document(77, {}, d.participants)));
    EXPECT_EQ(fixture.count("participant"), 2);
}

TEST(IndexSync, GivesParticipantsTheTagsOfTheirStoredOrSuggestedPerson) {
    SyncFixture fixture;
    fixture.database.rememberVoice("Ann", {1}, 1, id(11), 1);
    fixture.database.rememberVoice("Bo", {1}, 1, id(50), 1);
    const auto profiles = fixture.database.voiceProfiles();
    fixture.database.setTags({"work"}, profiles.at(0).id);
    fixture.database.setTags({"golf", "family"}, profiles.at(1).id);

    const auto d = document(11, {},
                            People{
                                participant(1, "Ann", 1),  // stored voice
                                participant(2, "Bo", 1),   // named, voice never stored
                                participant(3, std::string(), 1, {}, Transcript::Participant::Suggestion{"BO", 0.7}),
                                participant(4, {}, 1, {}, Transcript::Participant::Suggestion{"Nobody", 0.7}),
                            });
    EXPECT_EQ(fixture.database.participantTags(d),
              (std::map<std::int64_t, std::vector<std::string>>{{1, {"work"}}, {3, {"golf", "family"}}}));
}

}  // namespace
}  // namespace quorvane::library
