#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/diagnostics/virtual_clock.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/library_model_support.hpp"
#include "app/storage/transcript.hpp"
#include "platform/base/file_io.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::library {
namespace {

namespace fs = std::filesystem;
using diagnostics::LogLevel;
using storage::RecordingMeta;
using storage::RecordingStore;
using storage::Transcript;
using test_support::AppLogLines;
using testing_support::id;
using testing_support::RecordingsFixture;
using testing_support::runUntil;
using LogLine = AppLogLines::Entry;

using testing_support::now;
constexpr const char* whisper = "osmilune:large-v3-v20240930_turbo_632MB";
constexpr const char* system = "apple-speechtranscriber";

Transcript transcript(const platform::Uuid& transcriptID, const std::string& engine, platform::Date createdAt,
                      std::optional<std::string> locale) {
    Transcript value;
    value.id = transcriptID;
    value.engine = engine;
    value.createdAt = createdAt;
    value.locale = std::move(locale);
    value.segments = {{Transcript::Speaker::me(), 0.5, 1.5, "Hello there", std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt}};
    return value;
}

RecordingMeta::TranscriptRef referenceTo(const Transcript& transcript) {
    return {transcript.id, transcript.engine, transcript.createdAt, RecordingMeta::TranscriptRef::Status::done,
            transcript.locale, std::nullopt};
}

// Runs launch recovery to its end; the finished recordings of these tests need no export.
void recover(Library& library) {
    library.setClock(std::make_shared<diagnostics::VirtualClock>(now));
    bool finished = false;
    library.recoverOnLaunch([&] { finished = true; });
    ASSERT_TRUE(runUntil([&] { return finished; }));
}

TEST(TranscriptReattach, AddsAReferenceForEachTranscriptFileNoneNamesInTheOrderTheyWereMade) {
    RecordingsFixture fixture;
    const auto named = transcript(id(10), whisper, now - std::chrono::hours(3), "en");
    auto meta = RecordingsFixture::document(id(1), now, RecordingMeta::Status::done);
    meta.transcripts = {referenceTo(named), {id(20), whisper, now, RecordingMeta::TranscriptRef::Status::failed,
                                           std::nullopt, "The Whisper model isn't ready."}};
    const auto folder = fixture.add("call", meta);
    named.write(folder);
    // Name order and creation order disagree on purpose.
    const auto later = transcript(id(11), system, now - std::chrono::hours(1), "en-US");
    const auto earlier = transcript(id(12), whisper, now - std::chrono::hours(2), std::nullopt);
    later.write(folder);
    earlier.write(folder);

    auto complete = RecordingsFixture::document(id(2), now - std::chrono::hours(5), RecordingMeta::Status::done);
    complete.transcripts = {referenceTo(named)};
    const auto completeFolder = fixture.add("complete", complete);
    named.write(completeFolder);
    const std::string completeBytes = platform::readFile(completeFolder / "meta.json");

    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    AppLogLines log{"library"};
    recover(library);

    auto expected = *meta.transcripts;
    expected.push_back(referenceTo(earlier));
    expected.push_back(referenceTo(later));
    EXPECT_EQ(RecordingStore::readMeta(folder).transcripts, expected);
    EXPECT_EQ(platform::readFile(completeFolder / "meta.json"), completeBytes);
    EXPECT_EQ(log.entries(), (std::vector<LogLine>{
                               {LogLevel::notice, "re-attached " + Transcript::fileName(id(12)) + " to call"},
                               {LogLevel::notice, "re-attached " + Transcript::fileName(id(11)) + " to call"}}));
    // The library shows the written document.
    const auto entry = std::find_if(library.entries().begin(), library.entries().end(),
                                    [&](const auto& entry) { return entry.folder == folder; });
    ASSERT_NE(entry, library.entries().end());
    EXPECT_EQ(entry->meta.transcripts, expected);

    // A second launch finds nothing left to attach.
    const std::string bytes = platform::readFile(folder / "meta.json");
    log.clear();
    recover(library);
    EXPECT_EQ(platform::readFile(folder / "meta.json"), bytes);
    EXPECT_TRUE(log.entries().empty());
}

TEST(TranscriptReattach, NeverRewritesANewerOrBrokenDocument) {
    RecordingsFixture fixture;
    const auto newer = fixture.addNewer("newer");
    const auto broken = fixture.root() / "broken";
    fs::create_directories(broken);
    platform::writeFileAtomically(broken / "meta.json", R"({"version": 1, "id": )");
    for (const auto& folder : {newer, broken}) transcript(id(3), whisper, now, "en").write(folder);
    const std::string newerBytes = platform::readFile(newer / "meta.json");
    const std::string brokenBytes = platform::readFile(broken / "meta.json");

    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    AppLogLines log{"library"};
    recover(library);

    EXPECT_EQ(platform::readFile(newer / "meta.json"), newerBytes);
    EXPECT_EQ(platform::readFile(broken / "meta.json"), brokenBytes);
    EXPECT_TRUE(log.entries().empty());
}

TEST(TranscriptReattach, SkipsTranscriptFilesItCannotTrustAndStillAttachesTheRest) {
    RecordingsFixture fixture;
    // A document without a "transcripts" key gets a list.
    const auto folder = fixture.add("call", RecordingsFixture::document(id(1), now, RecordingMeta::Status::done));
    const auto good = transcript(id(5), whisper, now, "de");
    good.write(folder);
    platform::writeFileAtomically(folder / Transcript::fileName(id(2)), R"({"id": "truncated)");
    // A file whose document carries another id: a reference would name a missing file.
    platform::writeFileAtomically(folder / Transcript::fileName(id(3)), transcript(id(4), whisper, now, "en").encoded());
    // Names our writer never gives are not transcript files.
    const auto lowerCase = *platform::Uuid::parse("ABCDEF00-0000-0000-0000-000000000006");
    std::string lowerName = Transcript::fileName(lowerCase);
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(), [](unsigned char c) { return std::tolower(c); });
    auto stray = transcript(lowerCase, whisper, now, "en");
    platform::writeFileAtomically(folder / lowerName, stray.encoded());
    platform::writeFileAtomically(folder / "transcript-notes.json", good.encoded());
    fs::create_directories(folder / Transcript::fileName(id(7)));

    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    AppLogLines log{"library"};
    recover(library);

    EXPECT_EQ(RecordingStore::readMeta(folder).transcripts,
              (std::vector<RecordingMeta::TranscriptRef>{referenceTo(good)}));
    const auto lines = log.entries();
    ASSERT_EQ(lines.size(), 3u);
    for (int row : {0, 1}) {
        const std::string start = "couldn't re-attach " + Transcript::fileName(id(row + 2)) + " to call: ";
        EXPECT_EQ(lines[row].first, LogLevel::error) << row;
        EXPECT_TRUE(lines[row].second.starts_with(start)) << lines[row].second;
    }
    EXPECT_EQ(lines[2], (LogLine{LogLevel::notice, "re-attached " + Transcript::fileName(id(5)) + " to call"}));
}

}  // namespace
}  // namespace quorvane::library
