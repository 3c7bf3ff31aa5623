// The index of a large library is built in short batches: the reads of other
// threads and connections are answered between them, and the progress climbs
// to the total.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "app/library/tests/held_check.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/library_model_support.hpp"
#include "app/library/tests/waits_on_a_lock.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::library {
namespace {

using storage::RecordingMeta;
using storage::Transcript;
using testing_support::id;
using testing_support::LibraryFixture;
using testing_support::waitsOnALock;
using testing_support::RecordingsFixture;
using testing_support::runUntil;
using Progress = std::pair<int, int>;

constexpr int recordings = 2000;

// A recordings folder of 2,000 finished calls, each with one small transcript.
struct LargeLibrary : RecordingsFixture {
    LargeLibrary() {
        for (int r = 0; r < recordings; ++r) {
            auto meta = document(id(r + 1), testing_support::now, RecordingMeta::Status::done);
            meta.transcripts = std::vector{RecordingMeta::TranscriptRef{id(20000 + r), "whisper", testing_support::now,
                                                                      RecordingMeta::TranscriptRef::Status::done, "en",
                                                                      std::nullopt}};
            const auto folder = add("call-" + std::to_string(r), meta);
            Transcript transcript;
            transcript.id = id(20000 + r);
            transcript.engine = "whisper";
            transcript.createdAt = testing_support::now;
            Transcript::Segment segment;
            segment.speaker = Transcript::Speaker::me();
            segment.start = 1;
            segment.end = 3;
            segment.text = "the budget of call " + std::to_string(r);
            transcript.segments = {segment};
            transcript.write(folder);
        }
        entries = store().scan().entries;
    }

    std::vector<storage::RecordingStore::Entry> entries;
};

std::int64_t transcriptsSeenByAnotherConnection(const std::filesystem::path& file) {
    sqlite3* connection = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    std::int64_t count = -1;
    if (sqlite3_prepare_v2(connection, "SELECT count(*) FROM transcript", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        count = sqlite3_column_int64(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return count;
}

// Progress reports climb from 0 to the total in steps no larger than a batch.
void expectClimbingToTheTotal(const std::vector<Progress>& reports, int total) {
    ASSERT_GE(reports.size(), 3u) << "more than one batch";
    EXPECT_EQ(reports.front(), Progress(0, total));
    EXPECT_EQ(reports.back(), Progress(total, total));
    for (std::size_t i = 1; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].second, total);
        EXPECT_GT(reports[i].first, reports[i - 1].first) << "report " << i;
        EXPECT_LE(reports[i].first - reports[i - 1].first, LibraryDatabase::syncBatchRecordings) << "report " << i;
    }
}

// The folder is written once for the suite: its 4,000 files take a while.
class BatchedSync : public testing::Test {
protected:
    static void SetUpTestSuite() { large = new LargeLibrary; }
    static void TearDownTestSuite() {
        delete large;
        large = nullptr;
    }
    static LargeLibrary* large;
};
LargeLibrary* BatchedSync::large = nullptr;

TEST_F(BatchedSync, ReadsOfAnotherThreadAndConnectionAreAnsweredBetweenBatches) {
    const auto& library = *large;
    ASSERT_EQ(library.entries.size(), static_cast<std::size_t>(recordings));
    LibraryFixture index;
    const auto file = index.folder / "Library.sqlite";

    std::vector<Progress> reports;
    std::optional<std::int64_t> threadSaw;
    std::optional<std::int64_t> connectionSaw;
    int doneThen = 0;
    index.database.sync(library.entries, [&](int done, int total) {
        reports.emplace_back(done, total);
        if (threadSaw || done == 0 || done == total) return;
        doneThen = done;
        // The synchronisation waits here for the reader: it could never finish
        // if the batch it just reported were still holding the database.
        std::thread reader([&] { threadSaw = LibraryFixture::rowCount(index.database, "transcript"); });
        reader.join();
        connectionSaw = transcriptsSeenByAnotherConnection(file);
    });

    expectClimbingToTheTotal(reports, recordings);
    ASSERT_TRUE(threadSaw);
    EXPECT_EQ(*threadSaw, doneThen) << "the batches reported so far are committed";
    EXPECT_EQ(connectionSaw, doneThen);
    EXPECT_EQ(index.count("transcript"), recordings);
    EXPECT_EQ(index.database.search("budget", 1).size(), static_cast<std::size_t>(recordings));

    // Nothing left to read: no progress at all.
    reports.clear();
    index.database.sync(library.entries, [&](int done, int total) { reports.emplace_back(done, total); });
    EXPECT_TRUE(reports.empty());

    // A few new transcripts among the many known ones count alone.
    for (int r : {5, 1500}) {
        index.database.queue.write([&](Database& db) { db.execute("DELETE FROM transcript WHERE id = ?", id(20000 + r).toString()); });
    }
    index.database.sync(library.entries, [&](int done, int total) { reports.emplace_back(done, total); });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front(), Progress(0, 2));
    EXPECT_EQ(reports.back(), Progress(2, 2));
    EXPECT_EQ(index.count("transcript"), recordings);

    // An empty list still removes every recording (a folder emptied or moved away), a batch
    // to a write: no transaction holds the database for the phrases of the whole library.
    struct Deletions {
        std::size_t inTransaction = 0;
        std::size_t most = 0;
    } deletions;
    index.database.queue.withoutTransaction([&](Database& db) {
        sqlite3_update_hook(
            db.handle(),
            [](void* data, int operation, const char*, const char* table, sqlite3_int64) {
                if (operation == SQLITE_DELETE && std::string_view(table) == "recording") {
                    ++static_cast<Deletions*>(data)->inTransaction;
                }
            },
            &deletions);
        sqlite3_commit_hook(
            db.handle(),
            [](void* data) {
                auto& counted = *static_cast<Deletions*>(data);
                counted.most = std::max(counted.most, counted.inTransaction);
                counted.inTransaction = 0;
                return 0;
            },
            &deletions);
    });
    index.database.sync({});
    index.database.queue.withoutTransaction([](Database& db) {
        sqlite3_update_hook(db.handle(), nullptr, nullptr);
        sqlite3_commit_hook(db.handle(), nullptr, nullptr);
    });
    EXPECT_EQ(index.count("recording"), 0);
    EXPECT_EQ(index.count("transcript"), 0);
    EXPECT_EQ(index.database.search("budget", 1).size(), 0u);
    EXPECT_GT(deletions.most, 0u);
    EXPECT_LE(deletions.most, LibraryDatabase::syncBatchRemovals);
}

// The library rebuilt after its damaged database was set aside: the model
// reports the progress on the main thread, which reads the index meanwhile.
TEST_F(BatchedSync, TheRebuildAfterADamagedDatabaseReportsItsProgressToTheMainThread) {
    const auto& folder = *large;
    const auto file = folder.temporary / "index" / "Library.sqlite";
    platform::createPrivateDirectories(file.parent_path());
    platform::writeFileAtomically(file, std::string(8192, 'x'));
    auto opened = LibraryDatabase::openReplacingDamage(file);
    ASSERT_TRUE(opened.database) << opened.errorDescription;
    ASSERT_TRUE(opened.damagedCopy);

    Library library(folder.store(), folder.preferences, opened.database, false);
    std::vector<std::optional<Library::IndexProgress>> shown;
    std::vector<std::pair<int, std::int64_t>> readsMeanwhile;  // (done, transcripts read)
    QObject::connect(&library, &Library::indexProgressChanged, [&] {
        shown.push_back(library.indexProgress());
        const auto& progress = library.indexProgress();
        if (progress && progress->done > 0 && progress->done < progress->total) {
            library.database()->people();
            readsMeanwhile.emplace_back(progress->done,
                                        LibraryFixture::rowCount(*library.database(), "transcript"));
        }
    });
    ASSERT_TRUE(runUntil([&] { return library.indexVersion() >= 1; }));

    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back(), std::nullopt) << "gone once the synchronisation ended";
    std::vector<Progress> reports;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
        ASSERT_TRUE(shown[i]) << i;
        reports.emplace_back(shown[i]->done, shown[i]->total);
    }
    expectClimbingToTheTotal(reports, recordings);
    ASSERT_FALSE(readsMeanwhile.empty());
    for (const auto& [done, read] : readsMeanwhile) EXPECT_GE(read, done);
    EXPECT_EQ(library.database()->search("budget", 1).size(), static_cast<std::size_t>(recordings));
}

// Holds the first commit made off the main thread on a connection until released.
struct HeldCommit : testing_support::HoldPoint {
    std::thread::id mainThread = std::this_thread::get_id();

    static int hook(void* self) {
        auto& commit = *static_cast<HeldCommit*>(self);
        if (std::this_thread::get_id() != commit.mainThread) commit.holdHere(/*once=*/true);
        return 0;
    }
};

// Quitting in the middle of the index's synchronisation stops it between two batches instead of
// waiting for the whole library; the next start carries on and indexes the rest.
TEST_F(BatchedSync, AQuitStopsTheSynchronisationBetweenBatchesAndTheNextStartCarriesOn) {
    LibraryFixture index;
    HeldCommit commit;
    index.database.queue.withoutTransaction(
        [&](Database& db) { sqlite3_commit_hook(db.handle(), &HeldCommit::hook, &commit); });
    auto library = std::make_unique<Library>(large->store(), large->preferences, index.database, false);
    commit.waitUntilHeld();
    test_support::AppLogLines log{"library"};

    std::atomic<pid_t> quitting{0};
    std::thread quit([&] {
        quitting = static_cast<pid_t>(::syscall(SYS_gettid));
        library.reset();
    });
    // The batch held goes on once the quit waits for the index to stop.
    while (quitting == 0 || !waitsOnALock(quitting)) std::this_thread::yield();
    commit.release();
    quit.join();
    index.database.queue.withoutTransaction([](Database& db) { sqlite3_commit_hook(db.handle(), nullptr, nullptr); });

    EXPECT_LE(LibraryFixture::rowCount(index.database, "transcript"), LibraryDatabase::syncBatchRecordings);
    // One line that says so, with nothing of the recordings in it.
    const std::vector<std::string> said{"notice: index sync stopped at quit; the next start carries on with it"};
    EXPECT_EQ(log.lines(), said);
    Library next(large->store(), large->preferences, index.database, false);
    ASSERT_TRUE(runUntil([&] { return next.indexVersion() >= 1; }));
    EXPECT_EQ(LibraryFixture::rowCount(index.database, "transcript"), recordings);
}

// Quitting while the library check runs (as one of gigabytes keeps it going) stops the check at
// once instead of waiting for its end, in one line that says so; the next start checks the
// library and indexes it whole.
TEST_F(BatchedSync, AQuitDuringTheLibraryCheckStopsItAtOnceAndTheNextStartCarriesOn) {
    LibraryFixture index;
    testing_support::HeldCheck held;
    auto library = std::make_unique<Library>(large->store(), large->preferences, index.database, false);
    held.waitUntilHeld();
    test_support::AppLogLines log{"library"};

    EXPECT_TRUE(held.returnsWhileHeld([&] { library.reset(); })) << "the quit waited for the check's end";

    const std::vector<std::string> said{
        "notice: the check of Library.sqlite stopped at quit; the next start checks it again"};
    EXPECT_EQ(log.lines(), said);
    EXPECT_EQ(LibraryFixture::rowCount(index.database, "transcript"), 0);
    Library next(large->store(), large->preferences, index.database, false);
    ASSERT_TRUE(runUntil([&] { return next.indexVersion() >= 1; }));
    EXPECT_EQ(LibraryFixture::rowCount(index.database, "transcript"), recordings);
}

// A search over the large library shows its first screen first, for short
// and long prefixes alike: the first listed recordings that match, as the
// whole result has them.
TEST_F(BatchedSync, ASearchReportsTheFirstScreenBeforeTheWholeResult) {
    LibraryFixture index;
    index.database.sync(large->entries);
    Library library(large->store(), large->preferences, index.database, false);
    std::vector<platform::Uuid> listed;
    for (const auto& entry : large->entries) listed.push_back(entry.meta.id);

    struct Case {
        const char* query;
        bool withList;
        std::size_t reports;
    };
    for (const auto& c : {Case{"b", true, 2}, Case{"Th", true, 2}, Case{"the", true, 2}, Case{"bud", true, 2},
                          Case{"budget", true, 2}, Case{"the budg", true, 2}, Case{"b", false, 1},
                          Case{"the", false, 1}}) {
        std::vector<Library::SearchResult> reports;
        library.search(
            c.query, [&](Library::SearchResult result) { reports.push_back(std::move(result)); },
            c.withList ? listed : std::vector<platform::Uuid>{});
        ASSERT_TRUE(runUntil([&] { return reports.size() == c.reports; })) << c.query;
        // Nothing more comes: the reports of one search arrive before those of the next.
        bool next = false;
        library.search("nothing", [&](Library::SearchResult) { next = true; });
        ASSERT_TRUE(runUntil([&] { return next; }));
        ASSERT_EQ(reports.size(), c.reports) << c.query;
        const auto& whole = reports.back();
        EXPECT_EQ(whole.size(), static_cast<std::size_t>(recordings)) << c.query;
        if (c.reports == 1) continue;
        const auto& first = reports.front();
        ASSERT_EQ(first.size(), Library::firstScreenRecordings) << c.query;
        for (std::size_t i = 0; i < Library::firstScreenRecordings; ++i) {
            ASSERT_TRUE(first.contains(listed[i])) << c.query << " " << i;
            EXPECT_EQ(first.at(listed[i]), whole.at(listed[i])) << c.query << " " << i;
        }
    }
}

}  // namespace
}  // namespace quorvane::library
