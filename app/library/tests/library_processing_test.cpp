#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <future>
#include <limits>
#include <mutex>

#include "app/diagnostics/virtual_clock.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/library_model_support.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/paths/small_tmpfs.hpp"

namespace quorvane::library {
namespace {

namespace fs = std::filesystem;
namespace fixtures = postprocess::fixtures;
using storage::RecordingMeta;
using storage::RecordingStore;
using test_support::AppLogLines;
using testing_support::daysAgo;
using testing_support::id;
using testing_support::RecordingsFixture;
using testing_support::runUntil;

using testing_support::now;

void writeSegment(const fs::path& file, double seconds = 0.25) {
    fixtures::writeCaf(file, fixtures::sine(440, 48000, static_cast<std::int64_t>(seconds * 48000)), 48000, 1,
                       fixtures::CafSamples::int16);
}

// The recording of `meta` with its system audio in one segment, written in its folder.
fs::path addWithSystemSegment(RecordingsFixture& fixture, const std::string& name, RecordingMeta meta) {
    meta.system.segments = {"system.caf"};
    const auto folder = fixture.add(name, meta);
    writeSegment(folder / "system.caf");
    return folder;
}

// Exports for real, but each export first waits until the test opens the gate,
// so the test can act while it runs; every export's folder name is recorded.
struct GatedExporter {
    std::mutex mutex;
    std::vector<std::string> folders;
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();

    Library::Export exporter() {
        return [this](const RecordingMeta& meta, const fs::path& folder) {
            {
                std::lock_guard lock(mutex);
                folders.push_back(folder.filename().string());
            }
            opened.wait();
            return postprocess::AudioExporter::export_(meta, folder);
        };
    }
    std::vector<std::string> exported() {
        std::lock_guard lock(mutex);
        return folders;
    }
};

TEST(LibraryProcessing, LeavesADocumentOfANewerVersionUntouched) {
    RecordingsFixture fixture;
    const auto folder = fixture.addNewer("newer");
    const std::string before = platform::readFile(folder / "meta.json");
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    bool finished = false;
    library.process(folder, [&] { finished = true; });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(library.processing().empty());
    EXPECT_EQ(platform::readFile(folder / "meta.json"), before);
}

TEST(LibraryProcessing, ARecordingLeftRunningIsExportedFromTheSegmentsItsFolderHolds) {
    RecordingsFixture fixture;
    const auto folder =
        addWithSystemSegment(fixture, "left", RecordingsFixture::document(id(1), now, RecordingMeta::Status::recording));
    writeSegment(folder / "system-002.caf");
    writeSegment(folder / "mic.caf");
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);

    bool finished = false;
    std::set<platform::Uuid> processingSeen;
    QObject::connect(&library, &Library::processingChanged, [&] {
        if (!library.processing().empty()) processingSeen = library.processing();
    });
    library.process(folder, [&] { finished = true; });
    EXPECT_EQ(library.entries()[0].meta.status, RecordingMeta::Status::processing);
    ASSERT_TRUE(runUntil([&] { return finished; }));

    const auto written = RecordingStore::readMeta(folder);
    EXPECT_EQ(written.status, RecordingMeta::Status::done);
    EXPECT_EQ(written.system.segments, (std::vector<std::string>{"system.caf", "system-002.caf"}));
    EXPECT_EQ(written.mic.segments, std::vector<std::string>{"mic.caf"});
    ASSERT_TRUE(written.durationSec);
    EXPECT_NEAR(*written.durationSec, 0.5, 0.01);
    EXPECT_TRUE(fs::exists(folder / "mix.m4a"));
    EXPECT_EQ(processingSeen, std::set<platform::Uuid>{id(1)});
    EXPECT_TRUE(library.processing().empty());
    EXPECT_EQ(library.entries()[0].meta.status, RecordingMeta::Status::done);
}

TEST(LibraryProcessing, ExportsOnceAndKeepsARenameMadeWhileItRuns) {
    RecordingsFixture fixture;
    auto meta = RecordingsFixture::document(id(1), now, RecordingMeta::Status::processing);
    meta.durationSec = 42.0;
    const auto folder = addWithSystemSegment(fixture, "call", meta);
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    GatedExporter gated;
    library.setExporter(gated.exporter());

    int finished = 0;
    library.process(folder, [&] { ++finished; });
    library.process(folder, [&] { ++finished; });
    EXPECT_EQ(finished, 1);  // the second call returned at once
    EXPECT_EQ(library.processing(), std::set<platform::Uuid>{id(1)});

    library.rename(library.entries()[0], "Renamed meanwhile");
    gated.gate.set_value();
    ASSERT_TRUE(runUntil([&] { return finished == 2; }));

    EXPECT_EQ(gated.exported(), std::vector<std::string>{"call"});
    const auto written = RecordingStore::readMeta(folder);
    EXPECT_EQ(written.title, "Renamed meanwhile");
    EXPECT_EQ(written.status, RecordingMeta::Status::done);
    EXPECT_EQ(written.durationSec, 42.0);
}

TEST(LibraryProcessing, TheTrashLeavesARecordingAloneWhileItIsProcessed) {
    RecordingsFixture fixture;
    const auto folder =
        addWithSystemSegment(fixture, "call", RecordingsFixture::document(id(1), now, RecordingMeta::Status::done));
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    GatedExporter gated;
    library.setExporter(gated.exporter());
    bool finished = false;
    library.process(folder, [&] { finished = true; });

    EXPECT_NO_THROW(library.moveToTrash({id(1)}));
    EXPECT_TRUE(fs::exists(folder / "meta.json"));
    gated.gate.set_value();
    ASSERT_TRUE(runUntil([&] { return finished; }));
    EXPECT_EQ(RecordingStore::readMeta(folder).status, RecordingMeta::Status::done);
}

TEST(LibraryProcessing, AFailedExportIsLoggedAndMarksTheRecordingFailed) {
    RecordingsFixture fixture;
    const auto folder = fixture.add("silent", RecordingsFixture::document(id(1), now, RecordingMeta::Status::processing));
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    AppLogLines log{"library"};
    bool finished = false;
    library.process(folder, [&] { finished = true; });
    ASSERT_TRUE(runUntil([&] { return finished; }));

    EXPECT_EQ(RecordingStore::readMeta(folder).status, RecordingMeta::Status::failed);
    EXPECT_EQ(log.entries(), (std::vector<AppLogLines::Entry>{
                               {diagnostics::LogLevel::error,
                                "export failed for silent: The recording has no audio to export."}}));
}

// A recording whose raw files are gone (deleted after the retention period) and whose meta.json
// says it is still recording or processing (edited by hand, or restored from a copy): its whole
// compressed files stand and it is done; with a compressed file cut short, it failed.
TEST(LibraryRecovery, ARecordingWithoutRawFilesKeepsItsWholeCompressedFilesWhateverItsDocumentSays) {
    struct Case {
        const char* name;
        RecordingMeta::Status stated;
        bool whole;
        RecordingMeta::Status expected;
    };
    const Case cases[] = {
        {"says recording", RecordingMeta::Status::recording, true, RecordingMeta::Status::done},
        {"says processing", RecordingMeta::Status::processing, true, RecordingMeta::Status::done},
        {"says processing, mix cut short", RecordingMeta::Status::processing, false, RecordingMeta::Status::failed},
    };
    for (const auto& c : cases) {
        RecordingsFixture fixture;
        auto meta = RecordingsFixture::document(id(1), daysAgo(now, 30), c.stated);
        meta.system.segments = {"system-000.caf"};
        meta.mic.segments = {"mic-000.caf"};
        meta.durationSec = 0.1;
        const auto folder = fixture.add("call", meta);
        const auto audio = fixtures::sine(440, 48000, 4800);
        for (const char* file : {"system.m4a", "mic.m4a", "mix.m4a"}) fixtures::writeM4a(folder / file, audio, 48000, 1);
        if (!c.whole) {
            const std::string bytes = platform::readFile(folder / "mix.m4a");
            platform::writeFileAtomically(folder / "mix.m4a", bytes.substr(0, bytes.size() / 3));
        }
        const std::string mix = platform::readFile(folder / "mix.m4a");

        Library library(fixture.store(), fixture.preferences, std::nullopt, false);
        library.setClock(std::make_shared<diagnostics::VirtualClock>(now));
        bool finished = false;
        library.recoverOnLaunch([&] { finished = true; });
        ASSERT_TRUE(runUntil([&] { return finished; })) << c.name;

        EXPECT_EQ(RecordingStore::readMeta(folder).status, c.expected) << c.name;
        EXPECT_EQ(RecordingStore::readMeta(folder).durationSec, 0.1) << c.name;
        EXPECT_EQ(platform::readFile(folder / "mix.m4a"), mix) << c.name;
        EXPECT_TRUE(library.processing().empty()) << c.name;
    }
}

TEST(LibraryRecovery, ProcessesUnfinishedRecordingsNewestFirstAndNeverFailedOnes) {
    RecordingsFixture fixture;
    auto add = [&](const std::string& name, int hoursAgo, RecordingMeta::Status status, bool segment, bool mix) {
        auto meta = RecordingsFixture::document(id(hoursAgo), now - std::chrono::hours(hoursAgo), status);
        if (segment) meta.system.segments = {"system.caf"};
        const auto folder = fixture.add(name, meta);
        if (segment) writeSegment(folder / "system.caf");
        if (mix) platform::writeFileAtomically(folder / "mix.m4a", "");
    };
    add("older-recording", 5, RecordingMeta::Status::recording, true, false);
    add("newer-processing", 1, RecordingMeta::Status::processing, true, false);
    add("failed", 2, RecordingMeta::Status::failed, true, false);
    add("done-with-mix", 3, RecordingMeta::Status::done, true, true);
    add("done-without-anything", 4, RecordingMeta::Status::done, false, false);
    add("done-without-mix", 6, RecordingMeta::Status::done, true, false);

    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    library.setClock(std::make_shared<diagnostics::VirtualClock>(now));
    GatedExporter gated;
    gated.gate.set_value();
    library.setExporter(gated.exporter());
    AppLogLines log{"library"};

    bool finished = false;
    library.recoverOnLaunch([&] { finished = true; });
    EXPECT_FALSE(finished);  // returns at once
    ASSERT_TRUE(runUntil([&] { return finished; }));

    EXPECT_EQ(gated.exported(), (std::vector<std::string>{"newer-processing", "older-recording", "done-without-mix"}));
    ASSERT_FALSE(log.entries().empty());
    EXPECT_EQ(log.entries()[0].second, "recovering 3 session(s) on launch");
    EXPECT_EQ(RecordingStore::readMeta(fixture.root() / "failed").status, RecordingMeta::Status::failed);
}

// At launch, recordings left unfinished on a disk with no room left: the export fails and so
// does the document's rewrite, which goes on saying recording or processing. The library lists
// them as failed with the disk's reason, not as a recording that runs or audio being prepared.
TEST(LibraryRecovery, AnExportFailedOnAFullDiskListsTheRecordingFailedThoughItsDocumentSaysOtherwise) {
    RecordingsFixture fixture;
    fs::create_directories(fixture.root());
    test_support::SmallTmpfs disk(256 * 1024, fixture.root());
    if (!disk.mounted()) GTEST_SKIP() << disk.why();
    struct Case {
        std::string name;
        RecordingMeta::Status status;
    };
    const Case cases[] = {{"left-recording", RecordingMeta::Status::recording},
                          {"left-processing", RecordingMeta::Status::processing}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        addWithSystemSegment(fixture, cases[i].name,
                             RecordingsFixture::document(id(static_cast<int>(i) + 1), now, cases[i].status));
    }
    {
        std::ofstream filler(fixture.root() / "filler", std::ios::binary);
        const std::string block(4096, '\0');
        while (filler.write(block.data(), block.size()) && filler.flush()) {
        }
    }
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    bool finished = false;
    library.recoverOnLaunch([&] { finished = true; });
    ASSERT_TRUE(runUntil([&] { return finished; }));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(RecordingStore::readMeta(fixture.root() / c.name).status, c.status) << c.name << ": not rewritable";
        const auto entry = std::find_if(library.entries().begin(), library.entries().end(),
                                        [&](const auto& candidate) { return candidate.meta.id == id(static_cast<int>(i) + 1); });
        ASSERT_NE(entry, library.entries().end()) << c.name;
        EXPECT_EQ(entry->meta.status, RecordingMeta::Status::failed) << c.name;
        const auto why = library.exportFailure(entry->meta.id);
        EXPECT_TRUE(why && why->ends_with("No space left on device")) << c.name << ": " << why.value_or("none");
    }
    EXPECT_TRUE(library.processing().empty());
}

// ---- Raw-file retention ----

struct RetentionFixture : RecordingsFixture {
    // A finished recording with two raw files and, when asked, its compressed files.
    fs::path addFinished(const std::string& name, double ageDays, bool complete = true) {
        auto meta = document(id(++count), daysAgo(now, ageDays), RecordingMeta::Status::done);
        meta.system.segments = {"system.caf"};
        meta.mic.segments = {"mic.caf"};
        const auto folder = add(name, meta);
        writeSegment(folder / "system.caf", 0.05);
        writeSegment(folder / "mic.caf", 0.05);
        const auto audio = fixtures::sine(440, 48000, 4800);
        for (const char* file : {"system.m4a", "mic.m4a", "mix.m4a"}) fixtures::writeM4a(folder / file, audio, 48000, 1);
        if (!complete) {
            // A mix cut short, as a crash in the middle of writing would leave it.
            const std::string bytes = platform::readFile(folder / "mix.m4a");
            platform::writeFileAtomically(folder / "mix.m4a", bytes.substr(0, bytes.size() / 3));
        }
        return folder;
    }
    static bool hasRaw(const fs::path& folder) { return !RecordingStore::segmentFiles("system", folder).empty(); }
    int count = 0;
};

TEST(LibraryRetention, DeletesOnlyTheRawFilesOfOldRecordingsWithCompleteCompressedFiles) {
    RetentionFixture fixture;
    const auto old = fixture.addFinished("old", 8);
    const auto recent = fixture.addFinished("recent", 6);
    const auto noMic = fixture.addFinished("no-mic", 9);
    fs::remove(noMic / "mic.m4a");
    const auto cutShort = fixture.addFinished("cut-short", 10, false);
    const std::string metaBefore = platform::readFile(old / "meta.json");
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    AppLogLines log{"library"};

    library.deleteExpiredRawFiles(now);

    EXPECT_FALSE(RetentionFixture::hasRaw(old));
    EXPECT_FALSE(fs::exists(old / "mic.caf"));
    EXPECT_TRUE(fs::exists(old / "mix.m4a"));
    EXPECT_EQ(platform::readFile(old / "meta.json"), metaBefore);
    EXPECT_TRUE(RetentionFixture::hasRaw(recent));
    EXPECT_TRUE(RetentionFixture::hasRaw(noMic));
    EXPECT_TRUE(RetentionFixture::hasRaw(cutShort));
    const auto lines = log.entries();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (AppLogLines::Entry{diagnostics::LogLevel::notice, "deleted 2 raw file(s) of old"}));
    EXPECT_EQ(lines[1].first, diagnostics::LogLevel::error);

    log.clear();
    fs::remove(cutShort / "system.caf");
    fs::remove(cutShort / "mic.caf");
    library.deleteExpiredRawFiles(now);
    EXPECT_TRUE(log.entries().empty());
}

TEST(LibraryRetention, ThePreferenceSetsThePeriodInDays) {
    RetentionFixture fixture;
    const auto hourOld = fixture.addFinished("hour-old", 1.0 / 24);
    fixture.preferences->set(Library::retentionDaysKey, 0);
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    library.deleteExpiredRawFiles(now);
    EXPECT_FALSE(RetentionFixture::hasRaw(hourOld));

    const auto dayOld = fixture.addFinished("day-old", 1.5);
    fixture.preferences->set(Library::retentionDaysKey, "1");  // not an integer: 7 days
    library.reload();
    library.deleteExpiredRawFiles(now);
    EXPECT_TRUE(RetentionFixture::hasRaw(dayOld));
}

TEST(LibraryRetention, AHugePeriodKeepsEveryRawFile) {
    // Each of these times 86,400 seconds wraps to zero or less in 64 bits.
    const std::int64_t values[] = {std::numeric_limits<std::int64_t>::max(), std::int64_t{1} << 62,
                                   106'751'991'167'301};
    for (const std::int64_t days : values) {
        SCOPED_TRACE(days);
        RetentionFixture fixture;
        const auto dayOld = fixture.addFinished("day-old", 1.5);
        fixture.preferences->set(Library::retentionDaysKey, days);
        Library library(fixture.store(), fixture.preferences, std::nullopt, false);
        library.deleteExpiredRawFiles(now);
        EXPECT_TRUE(RetentionFixture::hasRaw(dayOld));
    }
}

}  // namespace
}  // namespace quorvane::library
