#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/library_model/library.hpp"
#include "app/ui/transcript/transcript_editor.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/preferences.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/qt/event_loop.hpp"

namespace quorvane::ui {
namespace {

namespace fs = std::filesystem;
using library::Library;
using library::LibraryDatabase;
using storage::Transcript;
using Speaker = Transcript::Speaker;

Transcript::Segment phrase(Speaker speaker, double start, double end) {
    Transcript::Segment segment;
    segment.speaker = speaker;
    segment.start = start;
    segment.end = end;
    segment.text = "words at " + std::to_string(start);
    return segment;
}

Transcript::Participant participant(std::int64_t number, std::optional<std::string> name, double speechSec,
                                    std::optional<std::vector<float>> embedding) {
    Transcript::Participant p;
    p.number = number;
    p.name = std::move(name);
    p.speechSec = speechSec;
    p.embedding = std::move(embedding);
    return p;
}

// A recording folder with one transcript, a library over a real database in
// a temporary folder, and an editor of that transcript.
class TranscriptEditorTest : public testing::Test {
protected:
    TranscriptEditorTest() {
        test_support::qt::ensureApplication();
        preferences = std::make_shared<platform::Preferences>(temporary.path() / "preferences.json");
        fs::create_directories(folder);
        // Speaker 1 "Anna", speaker 2 unnamed, speaker 4 with one phrase; me.
        transcript.id = platform::Uuid::random();
        transcript.engine = "apple-speechtranscriber";
        transcript.segments = {phrase(Speaker::participant(1), 0, 10), phrase(Speaker::participant(2), 10, 14),
                               phrase(Speaker::me(), 14, 20), phrase(Speaker::participant(4), 20, 22),
                               phrase(Speaker::participant(2), 22, 23)};
        transcript.participants = std::vector{participant(1, "Anna", 10, std::vector<float>{1, 0}),
                                              participant(2, std::nullopt, 5, std::vector<float>{0, 1}),
                                              participant(4, std::nullopt, 2, std::nullopt)};
        transcript.write(folder);
    }

    void openLibrary(bool withDatabase = true) {
        std::optional<LibraryDatabase> database;
        if (withDatabase) database = LibraryDatabase::open(databaseFile());
        library = std::make_unique<Library>(storage::RecordingStore(temporary.path() / "Recordings"), preferences,
                                            std::move(database), false);
        editor = std::make_unique<TranscriptEditor>(*library, folder, transcript);
        editor->onShow = [this] { shown.push_back(editor->transcript()); };
    }

    fs::path databaseFile() const { return temporary.path() / "Library.sqlite"; }
    const LibraryDatabase& database() const { return *library->database(); }
    Transcript onDisk() const { return Transcript::read(folder, transcript.id); }

    // Person name → the participants of this transcript whose voice it holds.
    std::map<std::string, std::set<std::int64_t>> people() const {
        std::map<std::string, std::set<std::int64_t>> result;
        for (const auto& profile : database().voiceProfiles()) {
            const auto voices = database().voices(profile.id);
            const auto found = voices.find(transcript.id);
            result[profile.name] = found == voices.end() ? std::set<std::int64_t>{} : found->second;
        }
        return result;
    }

    // Straight from the file: what the library keeps of a voice.
    std::optional<double> rememberedSeconds(std::int64_t participant) const {
        sqlite3* db = nullptr;
        sqlite3_open(databaseFile().c_str(), &db);
        sqlite3_busy_timeout(db, 30000);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT speechSec FROM voice_embedding WHERE transcriptId = ? AND participant = ?", -1,
                           &statement, nullptr);
        const std::string id = transcript.id.toString();
        sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, participant);
        std::optional<double> seconds;
        if (sqlite3_step(statement) == SQLITE_ROW) seconds = sqlite3_column_double(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return seconds;
    }

    void breakVoiceTable() {
        sqlite3* db = nullptr;
        sqlite3_open(databaseFile().c_str(), &db);
        sqlite3_busy_timeout(db, 30000);  // the library's index synchronisation may hold the file
        ASSERT_EQ(sqlite3_exec(db, "DROP TABLE voice_embedding", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    platform::TemporaryFolder temporary;
    std::shared_ptr<platform::Preferences> preferences;
    fs::path folder = temporary.path() / "Recordings" / "2026-03-03T10-00-00Z";
    Transcript transcript;
    std::unique_ptr<Library> library;
    std::unique_ptr<TranscriptEditor> editor;
    std::vector<Transcript> shown;
};

TEST_F(TranscriptEditorTest, ANameAnotherSpeakerBearsMergesIntoThatSpeaker) {
    openLibrary();
    database().rememberVoice("Bob", {0, 1}, 5, transcript.id, 2);
    const auto version = library->indexVersion();

    editor->saveName(2, "  ANNA \n");

    const Transcript written = onDisk();
    ASSERT_EQ(written.participants->size(), 2u);
    EXPECT_EQ(written.participants->at(0).name, "Anna") << "the named speaker keeps its spelling";
    EXPECT_EQ(written.participants->at(0).speechSec, 15);
    EXPECT_EQ(written.segments[1].speaker, Speaker::participant(1));
    EXPECT_EQ(editor->transcript(), written);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ((people()), (std::map<std::string, std::set<std::int64_t>>{{"Anna", {1}}})) << "speaker 2's voice is forgotten";
    EXPECT_EQ(rememberedSeconds(1), 15) << "remembered with the combined seconds";
    EXPECT_EQ(library->indexVersion(), version + 1);
    EXPECT_EQ(editor->saveError(), std::nullopt);
}

TEST_F(TranscriptEditorTest, NamingSetsClearsAndRenamesWithTheVoice) {
    openLibrary();
    editor->saveName(1, "anna");
    EXPECT_EQ(onDisk().participants->at(0).name, "anna") << "a speaker is never merged with itself";
    EXPECT_EQ((people()), (std::map<std::string, std::set<std::int64_t>>{{"anna", {1}}}));

    database().rememberVoice("Dee", {1, 1}, 2, transcript.id, 4);
    editor->saveName(4, " \t ");
    EXPECT_EQ(onDisk().participants->at(2).name, std::nullopt);
    EXPECT_EQ((people()), (std::map<std::string, std::set<std::int64_t>>{{"anna", {1}}}))
        << "a cleared name forgets the voice, embedding or not";

    editor->saveName(4, "Dee");
    EXPECT_EQ(onDisk().participants->at(2).name, "Dee");
    EXPECT_FALSE(people().contains("Dee")) << "no embedding, nothing to remember";
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(TranscriptEditorTest, SuggestionsAreAcceptedByTheNamingRulesAndRejectedWithoutVoices) {
    transcript.participants->at(1).suggestion = Transcript::Participant::Suggestion{"aNNa", 0.9};
    transcript.participants->at(2).suggestion = Transcript::Participant::Suggestion{"Eve", 0.8};
    transcript.write(folder);
    openLibrary();
    EXPECT_EQ(editor->draftName(2), "aNNa");
    EXPECT_EQ(editor->draftName(1), "Anna");
    EXPECT_EQ(editor->draftName(9), "");

    editor->reject(4);
    EXPECT_EQ(onDisk().participants->at(2).suggestion, std::nullopt);
    EXPECT_EQ(onDisk().label(Speaker::participant(4)), "Speaker 4");
    EXPECT_TRUE(people().empty());

    editor->accept(2);
    const Transcript merged = onDisk();
    ASSERT_EQ(merged.participants->size(), 2u) << "accepting a name speaker 1 bears merges into it";
    EXPECT_EQ(merged.participants->at(0).name, "Anna");
    EXPECT_EQ((people()), (std::map<std::string, std::set<std::int64_t>>{{"Anna", {1}}}));
}

TEST_F(TranscriptEditorTest, MovingAPhraseForgetsOnlyASpeakerThatLeft) {
    openLibrary();
    database().rememberVoice("Bob", {0, 1}, 5, transcript.id, 2);
    database().rememberVoice("Dee", {1, 1}, 2, transcript.id, 4);

    editor->moveToOthers(transcript.segments[1]);  // one of speaker 2's two phrases
    editor->moveToOthers(transcript.segments[2]);  // mine
    EXPECT_EQ(people().size(), 2u) << "nobody left the list";

    editor->moveToOthers(transcript.segments[3]);  // speaker 4's only phrase
    const Transcript moved = onDisk();
    EXPECT_EQ(moved.participants->size(), 2u);
    EXPECT_EQ(moved.segments[3].speaker, Speaker::others());
    EXPECT_EQ((people()), (std::map<std::string, std::set<std::int64_t>>{{"Bob", {2}}}));
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(TranscriptEditorTest, AFailedWriteChangesNothing) {
    openLibrary();
    const auto version = library->indexVersion();
    fs::remove_all(folder);
    platform::writeFileAtomically(folder, "not a folder");  // the recording folder's place is taken

    editor->saveName(2, "Zoe");
    ASSERT_TRUE(editor->saveError().has_value());
    EXPECT_FALSE(editor->saveError()->empty());
    EXPECT_EQ(editor->transcript(), transcript);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(people().empty());
    EXPECT_EQ(library->indexVersion(), version);
    editor->clearSaveError();
    EXPECT_EQ(editor->saveError(), std::nullopt);
}

TEST_F(TranscriptEditorTest, AFailedVoiceStepKeepsTheCorrectionAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(TranscriptEditor&)> correct;
        const char* message;
    };
    const Case cases[] = {
        {"naming", [](TranscriptEditor& e) { e.saveName(2, "Zoe"); },
         "The name is saved, but the voice couldn't be remembered: "},
        {"merging", [](TranscriptEditor& e) { e.merge(2, 1); },
         "The speakers are merged, but their voice couldn't be updated: "},
        {"moving", [this](TranscriptEditor& e) { e.moveToOthers(transcript.segments[3]); },
         "The phrase is moved, but its voice couldn't be forgotten: "},
    };
    for (const Case& c : cases) {
        transcript.write(folder);
        fs::remove(databaseFile());
        openLibrary();
        breakVoiceTable();
        const auto version = library->indexVersion();
        c.correct(*editor);
        ASSERT_TRUE(editor->saveError().has_value()) << c.name;
        EXPECT_TRUE(editor->saveError()->starts_with(c.message)) << *editor->saveError();
        EXPECT_GT(editor->saveError()->size(), std::string(c.message).size()) << "with the failure's text";
        EXPECT_NE(onDisk(), transcript) << c.name << ": the correction is written";
        EXPECT_EQ(editor->transcript(), onDisk()) << c.name;
        EXPECT_EQ(library->indexVersion(), version + 1) << c.name << ": the library still hears of it";
        library.reset();
        editor.reset();
    }
}

TEST_F(TranscriptEditorTest, NoChangeWritesNothingAndNoDatabaseStillCorrects) {
    openLibrary(false);
    const auto before = fs::last_write_time(folder / Transcript::fileName(transcript.id));
    editor->merge(2, 2);
    editor->merge(2, 7);
    editor->update(7, "Nobody");
    editor->moveToOthers(phrase(Speaker::participant(2), 99, 100));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(fs::last_write_time(folder / Transcript::fileName(transcript.id)), before);

    editor->saveName(2, "Zoe");
    EXPECT_EQ(onDisk().participants->at(1).name, "Zoe");
    EXPECT_EQ(editor->saveError(), std::nullopt);
    EXPECT_TRUE(editor->readTags().empty());
}

}  // namespace
}  // namespace quorvane::ui
