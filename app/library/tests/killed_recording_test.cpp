#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/capture/async_segment_file.hpp"
#include "app/library_model/library.hpp"
#include "app/library/tests/library_fixture.hpp"
#include "app/library/tests/library_model_support.hpp"
#include "app/postprocess/export_log.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "platform/audio/audio_file.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"

namespace quorvane::library {
namespace {

namespace fs = std::filesystem;
using storage::RecordingMeta;
using storage::RecordingStore;
using testing_support::id;
using testing_support::RecordingsFixture;
using testing_support::runUntil;

constexpr int rate = 48000;
constexpr int blockFrames = 480;               // 10 ms, as a capture callback delivers
constexpr int writtenFrames = 100 * blockFrames;  // one second
constexpr int mayBeLost = rate / 10;           // what the writer thread may not have written yet
constexpr std::int64_t headerBytes = 4096;     // more than a segment file's header

float tone(int frame) { return 0.5f * static_cast<float>(std::sin(2 * std::numbers::pi * 440 * frame / rate)); }

// Writes one second to both tracks' segment files the way a capture does (the
// other side speaks, the microphone is muted: zeros), tells the parent through
// `ready`, and waits to be killed.
[[noreturn]] void recordUntilKilled(const fs::path& folder, int ready) {
    capture::AsyncSegmentFile system(folder / "system.caf", rate, 1);
    capture::AsyncSegmentFile mic(folder / "mic.caf", rate, 1);
    for (auto* file : {&system, &mic}) {
        file->create();
        file->prime();
    }
    std::vector<float> block(blockFrames);
    const std::vector<float> muted(blockFrames, 0.0f);
    for (int start = 0; start < writtenFrames; start += blockFrames) {
        for (int i = 0; i < blockFrames; ++i) block[i] = tone(start + i);
        if (system.write(block.data(), blockFrames) != 0 || mic.write(muted.data(), blockFrames) != 0) ::_exit(2);
    }
    const char done = 1;
    if (::write(ready, &done, 1) != 1) ::_exit(3);
    for (;;) ::pause();
}

// A recording whose process was killed keeps segment files whose headers still
// state no data; launch recovery exports what they hold, and says so in a few
// lines (a muted microphone's zeros once made FFmpeg warn for every 12 bytes).
TEST(LibraryRecovery, ARecordingKilledMidWriteExportsEveryFrameOnDisk) {
    RecordingsFixture fixture;
    auto meta = RecordingsFixture::document(id(1), platform::Date(std::chrono::seconds(1'800'000'000)),
                                            RecordingMeta::Status::recording);
    meta.system.segments = {"system.caf"};
    meta.mic.segments = {"mic.caf"};
    const auto folder = fixture.add("killed", meta);

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        recordUntilKilled(folder, ready[1]);
    }
    ::close(ready[1]);
    char done = 0;
    const bool written = ::read(ready[0], &done, 1) == 1;
    ::close(ready[0]);
    // A capture delivers in real time; here the second came at once, so the kill
    // waits until the writer threads are as close behind as they are in a call.
    const auto onDisk = [&](const char* name) {
        std::error_code error;
        const auto size = fs::file_size(folder / name, error);
        return error ? 0 : static_cast<std::int64_t>(size);
    };
    const std::int64_t enough = headerBytes + 2 * (writtenFrames - mayBeLost);
    const bool caughtUp =
        written && runUntil([&] { return onDisk("system.caf") >= enough && onDisk("mic.caf") >= enough; });
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(written) << "the child exited with status " << status;
    ASSERT_TRUE(caughtUp);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    postprocess::routeFfmpegLogToAppLog();
    const test_support::AppLogLines log;
    Library library(fixture.store(), fixture.preferences, std::nullopt, false);
    bool finished = false;
    library.recoverOnLaunch([&] { finished = true; });
    ASSERT_TRUE(runUntil([&] { return finished; }));
    // The file log keeps notices and errors; debug lines only reach the system log.
    const auto lines = log.lines();
    const auto kept = std::count_if(lines.begin(), lines.end(), [](const auto& line) { return !line.starts_with("debug: "); });
    EXPECT_LE(kept, 4) << test_support::joined(lines);
    EXPECT_LE(lines.size(), 12u) << test_support::joined(lines);

    EXPECT_EQ(RecordingStore::readMeta(folder).status, RecordingMeta::Status::done);
    for (const auto& [name, spoken] : {std::pair{"system.m4a", true}, std::pair{"mic.m4a", false}}) {
        SCOPED_TRACE(name);
        const auto length = platform::audio::AudioFile((folder / name).string()).length();
        EXPECT_GE(length, writtenFrames - mayBeLost);
        EXPECT_LE(length, writtenFrames);
        // The tone is there in every 10 ms of what was written, the muted microphone silent throughout.
        const auto decoded = postprocess::fixtures::decode(folder / name);
        for (int start = 0; start + blockFrames <= writtenFrames - mayBeLost; start += blockFrames) {
            float peak = 0;
            for (int i = start; i < start + blockFrames; ++i) peak = std::max(peak, std::fabs(decoded[i]));
            if (spoken) {
                ASSERT_GT(peak, 0.4f) << "at frame " << start;
            } else {
                ASSERT_LT(peak, 0.01f) << "at frame " << start;
            }
        }
    }
}

}  // namespace
}  // namespace quorvane::library
