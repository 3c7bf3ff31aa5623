#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/library_model_support.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::library {
namespace {

namespace fs = std::filesystem;
using storage::RecordingMeta;
using storage::Transcript;
using test_support::AppLogLines;
using testing_support::id;
using testing_support::RecordingsFixture;
using testing_support::runUntil;

using testing_support::now;

// Two recordings with one transcript each; participant 1 of both is "Ann",
// whose voices the database holds. Recording b's participant 2 has a
// suggestion of Ann's name.
struct LibraryPeopleFixture : RecordingsFixture {
    LibraryPeopleFixture() {
        a = addWithTranscript("a", id(1), id(11), now, {participant(1, "Ann", std::nullopt)});
        b = addWithTranscript("b", id(2), id(12), now - std::chrono::hours(1),
                              {participant(1, "Ann", std::nullopt), participant(2, std::nullopt, "ann")});
        library = std::make_unique<Library>(store(), preferences, database.database, false);
        EXPECT_TRUE(runUntil([&] { return library->indexVersion() == 1; }));
        database.database.rememberVoice("Ann", {1, 0}, 30, id(11), 1);
        database.database.rememberVoice("Ann", {1, 0}, 30, id(12), 1);
        database.database.rememberVoice("Bo", {0, 1}, 30, id(12), 3);
    }

    static Transcript::Participant participant(std::int64_t number, std::optional<std::string> name,
                                               std::optional<std::string> suggestion) {
        Transcript::Participant p;
        p.number = number;
        p.name = std::move(name);
        p.speechSec = 30;
        p.embedding = std::vector<float>{1, 0};
        if (suggestion) p.suggestion = Transcript::Participant::Suggestion{*suggestion, 0.8};
        return p;
    }
    fs::path addWithTranscript(const std::string& name, const platform::Uuid& recording, const platform::Uuid& transcriptID,
                               platform::Date startedAt, std::vector<Transcript::Participant> participants) {
        Transcript transcript;
        transcript.id = transcriptID;
        transcript.engine = "whisper";
        transcript.createdAt = platform::wholeSeconds(startedAt);
        transcript.segments = {{Transcript::Speaker::participant(1), 0, 2, "budget review", 0.9f, "en", {}, {}}};
        transcript.participants = std::move(participants);
        auto meta = document(recording, startedAt, RecordingMeta::Status::done);
        meta.transcripts = std::vector<RecordingMeta::TranscriptRef>{
            {transcriptID, "whisper", transcript.createdAt, RecordingMeta::TranscriptRef::Status::done, "en", {}}};
        const auto folder = add(name, meta);
        transcript.write(folder);
        return folder;
    }
    LibraryDatabase::Person person(const std::string& name) const {
        for (const auto& p : database.database.people())
            if (p.name == name) return p;
        throw std::runtime_error("no person " + name);
    }
    static Transcript::Participant saved(const fs::path& folder, const platform::Uuid& transcriptID, std::int64_t n) {
        const auto transcript = Transcript::read(folder, transcriptID);
        for (const auto& p : *transcript.participants)
            if (p.number == n) return p;
        throw std::runtime_error("no participant " + std::to_string(n) + " in " + transcript.encoded());
    }

    // Puts a folder in place of a's transcript: unreadable as a transcript, but not gone.
    std::string blockTranscriptOfA() const {
        const auto file = a / Transcript::fileName(id(11));
        std::string bytes = platform::readFile(file);
        fs::remove(file);
        fs::create_directory(file);
        return bytes;
    }
    void restoreTranscriptOfA(const std::string& bytes) const {
        const auto file = a / Transcript::fileName(id(11));
        fs::remove(file);
        platform::writeFileAtomically(file, bytes);
    }

    testing_support::LibraryFixture database;
    fs::path a, b;
    std::unique_ptr<Library> library;
};

TEST(LibraryPeople, RenamingMergesIntoAnotherPersonsSpellingInEveryTranscript) {
    LibraryPeopleFixture fixture;
    const auto ann = fixture.person("Ann");
    const auto versionBefore = fixture.library->indexVersion();
    const std::string untouched = platform::readFile(fixture.a / "meta.json");

    fixture.library->renamePerson(ann, "BO");

    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.a, id(11), 1).name, "Bo");
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.b, id(12), 1).name, "Bo");
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.b, id(12), 2).suggestion->name, "Bo");
    EXPECT_EQ(fixture.library->indexVersion(), versionBefore + 1);
    EXPECT_EQ(fixture.database.database.people().size(), 1u);
    EXPECT_EQ(platform::readFile(fixture.a / "meta.json"), untouched);
}

TEST(LibraryPeople, AMissingTranscriptIsLoggedAndThrownAfterTheOthersAreRenamed) {
    LibraryPeopleFixture fixture;
    fs::remove(fixture.a / Transcript::fileName(id(11)));
    AppLogLines log{"library"};
    const auto versionBefore = fixture.library->indexVersion();

    EXPECT_THROW(fixture.library->renamePerson(fixture.person("Ann"), "Cy"), platform::FileError);
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.b, id(12), 1).name, "Cy");
    EXPECT_EQ(fixture.library->indexVersion(), versionBefore + 1);
    const auto lines = log.entries();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].second.starts_with("couldn't rename " + Transcript::fileName(id(11)) + ": ")) << lines[0].second;
}

TEST(LibraryPeople, ATranscriptTheRenameCouldNotWriteCatchesUpAtTheNextReload) {
    LibraryPeopleFixture fixture;
    const std::string bytes = fixture.blockTranscriptOfA();

    EXPECT_THROW(fixture.library->renamePerson(fixture.person("Ann"), "Cy"), platform::FileError);
    EXPECT_EQ(fixture.person("Cy").name, "Cy");

    fixture.restoreTranscriptOfA(bytes);
    fixture.library->reload();
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.a, id(11), 1).name, "Cy");
}

// The database is the record of a rename: a transcript that could not be
// rewritten before the application quit carries the new name after the next start.
TEST(LibraryPeople, ARenameThatMissedAFileBeforeQuittingIsFinishedAtTheNextStart) {
    LibraryPeopleFixture fixture;
    const std::string bytes = fixture.blockTranscriptOfA();
    EXPECT_THROW(fixture.library->renamePerson(fixture.person("Ann"), "Cy"), platform::FileError);
    fixture.library.reset();  // quit

    fixture.restoreTranscriptOfA(bytes);
    AppLogLines log{"library"};
    fixture.library = std::make_unique<Library>(fixture.store(), fixture.preferences, fixture.database.database, false);

    EXPECT_TRUE(runUntil([&] { return fixture.library->indexVersion() == 1; }));
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.a, id(11), 1).name, "Cy");
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.b, id(12), 1).name, "Cy");
    EXPECT_TRUE(fixture.database.database.staleNames().empty());
    EXPECT_EQ(log.messages(), std::vector<std::string>{"finished an earlier rename in " + Transcript::fileName(id(11))});
}

TEST(LibraryPeople, StaleNamesAreParticipantsWhosePersonHasAnotherName) {
    LibraryPeopleFixture fixture;
    EXPECT_TRUE(fixture.database.database.staleNames().empty());
    fixture.database.database.renameVoiceProfile(fixture.person("Bo").id, "bo");  // case alone counts
    fixture.database.database.renameVoiceProfile(fixture.person("Ann").id, "Ann Lee");
    // b's participant 3 has a voice but no participant row: nothing to rewrite.
    EXPECT_EQ(fixture.database.database.staleNames(),
              (std::vector<LibraryDatabase::StaleName>{{id(1), id(11), 1, "Ann Lee"}, {id(2), id(12), 1, "Ann Lee"}}));
}

TEST(LibraryPeople, ForgettingRewritesEveryTranscriptThenDeletesTheProfile) {
    LibraryPeopleFixture fixture;
    const auto version = fixture.library->indexVersion();
    fixture.library->forgetPerson(fixture.person("Ann"));

    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.a, id(11), 1).embedding, std::nullopt);
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.a, id(11), 1).name, "Ann");
    EXPECT_EQ(LibraryPeopleFixture::saved(fixture.b, id(12), 2).suggestion, std::nullopt);
    EXPECT_EQ(fixture.library->indexVersion(), version + 2);
    EXPECT_EQ(fixture.library->forgottenPeople(), 1);
    EXPECT_EQ(fixture.database.database.people().size(), 1u);  // Bo stays
}

TEST(LibraryPeople, ForgettingKeepsTheProfileWhenATranscriptCannotBeWritten) {
    LibraryPeopleFixture fixture;
    const auto file = fixture.b / Transcript::fileName(id(12));
    fs::remove(file);
    fs::create_directory(file);
    const auto version = fixture.library->indexVersion();

    EXPECT_THROW(fixture.library->forgetPerson(fixture.person("Ann")), platform::FileError);
    EXPECT_EQ(fixture.library->indexVersion(), version + 1);
    EXPECT_EQ(fixture.library->forgottenPeople(), 1);
    EXPECT_NO_THROW(fixture.person("Ann"));
}

TEST(LibraryPeople, TranscriptEditsAndSearchesReachTheDatabase) {
    LibraryPeopleFixture fixture;
    const auto version = fixture.library->indexVersion();
    fixture.library->transcriptEdited(Transcript::read(fixture.a, id(11)));
    EXPECT_EQ(fixture.library->indexVersion(), version + 1);

    std::optional<Library::SearchResult> found;
    fixture.library->search("budg", [&](Library::SearchResult result) { found = std::move(result); });
    ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
    EXPECT_EQ(found->size(), 2u);
    EXPECT_TRUE(found->contains(id(1)));
}

// Typing a letter while the previous search waits for the database: only the
// latest search reports; the superseded one is dropped, not run to its end.
TEST(LibraryPeople, ASearchSupersededByTheNextReportsNothing) {
    LibraryPeopleFixture fixture;
    const auto& queue = fixture.library->database()->queue;
    std::atomic<bool> holding = false;
    std::promise<void> release;
    std::thread holder([&, released = release.get_future()] {
        queue.write([&](Database&) {
            holding = true;
            released.wait();
        });
    });
    while (!holding) std::this_thread::yield();

    std::vector<std::string> reported;
    std::optional<Library::SearchResult> last;
    for (const char* query : {"b", "bu", "budg"}) {
        fixture.library->search(query, [&, query](Library::SearchResult result) {
            reported.push_back(query);
            last = std::move(result);
        });
    }
    release.set_value();
    holder.join();
    ASSERT_TRUE(runUntil([&] { return last.has_value(); }));
    EXPECT_EQ(reported, std::vector<std::string>{"budg"});
    EXPECT_EQ(last->size(), 2u);
    EXPECT_TRUE(last->contains(id(1)));

    // The next search runs in full again.
    last.reset();
    fixture.library->search("budg", [&](Library::SearchResult result) { last = std::move(result); });
    ASSERT_TRUE(runUntil([&] { return last.has_value(); }));
    EXPECT_EQ(last->size(), 2u);
}

TEST(LibraryPeople, WithoutADatabaseEveryOperationIsANoOp) {
    RecordingsFixture fixture;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    const LibraryDatabase::Person person{id(5), "Ann", {}, 0, 0, std::nullopt};
    library.renamePerson(person, "Bo");
    library.forgetPerson(person);
    library.transcriptEdited(Transcript{});
    std::optional<Library::SearchResult> found;
    library.search("anything", [&](Library::SearchResult result) { found = std::move(result); });
    ASSERT_TRUE(runUntil([&] { return found.has_value(); }));
    EXPECT_TRUE(found->empty());
    EXPECT_EQ(library.indexVersion(), 0);
    EXPECT_EQ(library.forgottenPeople(), 0);
}

}  // namespace
}  // namespace quorvane::library
