#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <regex>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include "app/postprocess/audio_exporter.hpp"
#include "app/postprocess/export_error.hpp"
#include "app/postprocess/export_log.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "test_support/audio/cut_on_first_read.hpp"

namespace quorvane::postprocess {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = entry.is_regular_file() ? platform::readFile(entry.path()) : "<folder>";
    return files;
}

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> result;
    for (const auto& entry : snapshot(folder)) result.push_back(entry.first);
    return result;
}

float peak(const std::vector<float>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    float value = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i) value = std::max(value, std::fabs(samples[i]));
    return value;
}

struct StreamFacts {
    std::string codec;
    int rate = 0;
    int channels = 0;
    std::string format;
};

StreamFacts probe(const fs::path& path) {
    AVFormatContext* container = nullptr;
    EXPECT_EQ(avformat_open_input(&container, path.c_str(), nullptr, nullptr), 0) << path;
    if (!container) return {};
    avformat_find_stream_info(container, nullptr);
    const AVCodecParameters* codec = container->streams[0]->codecpar;
    StreamFacts facts{avcodec_get_name(codec->codec_id), codec->sample_rate, codec->ch_layout.nb_channels,
                      container->iformat->name};
    avformat_close_input(&container);
    return facts;
}

class AudioExporterTest : public testing::Test {
protected:
    platform::TemporaryFolder folder;
    test_support::AppLogLines log;  // every category
};

TEST_F(AudioExporterTest, NothingPlaceableThrowsNoAudioAndLeavesTheFolderAsItWas) {
    fixtures::writeCaf(folder.path() / "system.caf", {}, 48000, 1);  // no frames
    platform::writeFileAtomically(folder.path() / "mic.caf", "garbage");
    platform::writeFileAtomically(folder.path() / "mix.m4a", "an earlier mix");
    const auto before = snapshot(folder.path());
    try {
        AudioExporter::export_(fixtures::meta({"system.caf", "gone.caf"}, {"mic.caf"}), folder.path());
        FAIL() << "exported nothing without an error";
    } catch (const ExportError& error) {
        EXPECT_EQ(std::string(error.what()), "The recording has no audio to export.");
        EXPECT_EQ(error.kind(), ExportError::Kind::noAudio);
    }
    EXPECT_EQ(snapshot(folder.path()), before);
}

TEST_F(AudioExporterTest, ANameReachingOutsideTheFolderIsNeverOpened) {
    platform::TemporaryFolder outside;
    fs::create_directory(folder.path() / "rec");
    fixtures::writeCaf(folder.path() / "outside.caf", fixtures::sine(440, 48000, 48000), 48000, 1);
    EXPECT_THROW(AudioExporter::export_(fixtures::meta({"../outside.caf"}, {}), folder.path() / "rec"), ExportError);
    EXPECT_TRUE(fs::is_empty(folder.path() / "rec"));
}

TEST_F(AudioExporterTest, WritesThreePrivateAacFilesAlignedByTheMicOffset) {
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 48000), 48000, 1);
    fixtures::writeCaf(folder.path() / "system-002.caf", fixtures::sine(660, 48000, 24000), 48000, 1,
                       fixtures::CafSamples::int16);
    fixtures::writeCaf(folder.path() / "mic.caf", fixtures::sine(300, 44100, 44100, 0.5, 2), 44100, 2,
                       fixtures::CafSamples::int16);
    const auto summary = AudioExporter::export_(
        fixtures::meta({"system.caf", "system-002.caf"}, {"mic.caf"}, 2.0), folder.path());

    // mic: 2 s of silence, then 1 s; system: 1.5 s from 0. The export is 3 s long.
    EXPECT_DOUBLE_EQ(summary.durationSec, 3.0);
    EXPECT_GE(summary.elapsedSec, 0.0);
    EXPECT_EQ(names(folder.path()),
              (std::vector<std::string>{"mic.caf", "mic.m4a", "mix.m4a", "system-002.caf", "system.caf", "system.m4a"}));

    for (const char* name : {"system.m4a", "mic.m4a", "mix.m4a"}) {
        const fs::path path = folder.path() / name;
        const StreamFacts facts = probe(path);
        EXPECT_EQ(facts.codec, "aac") << name;
        EXPECT_EQ(facts.rate, 48000) << name;
        EXPECT_EQ(facts.channels, 1) << name;
        EXPECT_NE(facts.format.find("m4a"), std::string::npos) << name;
        struct stat info{};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(platform::audio::AudioFile(path.string()).length(), 144000) << name;
    }

    const auto mic = fixtures::decode(folder.path() / "mic.m4a");
    const auto system = fixtures::decode(folder.path() / "system.m4a");
    EXPECT_LT(peak(mic, 0, 95000), 0.01f);
    EXPECT_GT(peak(mic, 97000, 143000), 0.4f);
    EXPECT_GT(peak(system, 0, 72000), 0.4f);
    EXPECT_LT(peak(system, 73000), 0.01f);

    auto messages = log.takeMessages();
    ASSERT_EQ(messages.size(), 1u);
    const std::regex notice("exported " + folder.path().filename().string() +
                            R"(: 3\.0 s of audio in \d+\.\d s; system segments 2, mic segments 1)");
    EXPECT_TRUE(std::regex_match(messages[0], notice)) << messages[0];
}

// meta.json is outside input: a wild segment start plays the file after the one
// before it, and the export holds the real audio only.
TEST_F(AudioExporterTest, AStartBeyondTheRecordingExportsOnlyTheRealAudio) {
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 48000), 48000, 1);
    fixtures::writeCaf(folder.path() / "system-002.caf", fixtures::sine(660, 48000, 24000), 48000, 1);
    for (const double start : {1e9, 1e300, -5.0}) {
        SCOPED_TRACE(start);
        auto meta = fixtures::meta({"system.caf", "system-002.caf"}, {});
        meta.durationSec = 1.5;
        meta.system.segmentInfo = std::vector<storage::RecordingMeta::Segment>{
            {"system.caf", 0, 1, 48000, 1}, {"system-002.caf", start, 0.5, 48000, 1}};
        log.takeMessages();

        const auto summary = AudioExporter::export_(meta, folder.path());

        EXPECT_DOUBLE_EQ(summary.durationSec, 1.5);
        EXPECT_EQ(platform::audio::AudioFile((folder.path() / "system.m4a").string()).length(), 72000);
        EXPECT_GT(peak(fixtures::decode(folder.path() / "system.m4a"), 49000, 71000), 0.4f);
        const auto messages = log.takeMessages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(messages[0].starts_with("export: segment system-002.caf starts at ")) << messages[0];
    }
}

TEST_F(AudioExporterTest, WithoutMicTheMicIsSilentAndTheMixIsTheLimitedSystemTrack) {
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 40000, 1.5), 48000, 1);
    AudioExporter::export_(fixtures::meta({"system.caf"}, {}), folder.path());
    EXPECT_EQ(platform::readFile(folder.path() / "mix.m4a"), platform::readFile(folder.path() / "system.m4a"));
    EXPECT_EQ(peak(fixtures::decode(folder.path() / "mic.m4a")), 0.0f);
    // Unlimited it would reach 1.5; the encoder adds a little overshoot to the limited 0.89.
    EXPECT_LT(peak(fixtures::decode(folder.path() / "system.m4a")), 1.0f);
}

// Reading the program's own PCM segments makes FFmpeg guess their length from the
// bit rate, which for PCM is exact: that is no news for the log of every export.
TEST_F(AudioExporterTest, AnOrdinaryExportLogsNoFfmpegNotices) {
    routeFfmpegLogToAppLog();
    const test_support::AppLogLines ffmpeg{std::string(diagnostics::logCategory::ffmpeg)};
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 40000), 48000, 1);
    fixtures::writeCaf(folder.path() / "mic.caf", fixtures::sine(300, 44100, 30000, 0.5, 2), 44100, 2);
    AudioExporter::export_(fixtures::meta({"system.caf"}, {"mic.caf"}), folder.path());
    EXPECT_FALSE(ffmpeg.lines().empty()) << "FFmpeg's lines are routed";
    EXPECT_EQ(ffmpeg.countStartingWith("notice: "), 0u) << test_support::joined(ffmpeg.lines());
    EXPECT_EQ(ffmpeg.countStartingWith("error: "), 0u) << test_support::joined(ffmpeg.lines());
}

TEST_F(AudioExporterTest, TheFilesStateExactlyTheExportedFrames) {
    // 40,000 frames: two full blocks and one of 7,232; the container states the exact
    // length, without the encoder's priming and padding.
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 40000), 48000, 1);
    const auto summary = AudioExporter::export_(fixtures::meta({"system.caf"}, {}), folder.path());
    EXPECT_DOUBLE_EQ(summary.durationSec, 40000 / 48000.0);
    for (const char* name : {"system.m4a", "mic.m4a", "mix.m4a"})
        EXPECT_EQ(platform::audio::AudioFile((folder.path() / name).string()).length(), 40000) << name;
}

TEST_F(AudioExporterTest, TheMixIsLimitedAsAWholeNotAsTheSumOfLimitedTracks) {
    // Each track stays below the threshold; their sum does not.
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 48000, 0.6), 48000, 1);
    fixtures::writeCaf(folder.path() / "mic.caf", fixtures::sine(440, 48000, 48000, 0.6), 48000, 1);
    AudioExporter::export_(fixtures::meta({"system.caf"}, {"mic.caf"}), folder.path());
    EXPECT_GT(peak(fixtures::decode(folder.path() / "system.m4a")), 0.55f);
    const float mix = peak(fixtures::decode(folder.path() / "mix.m4a"));
    EXPECT_GT(mix, 0.8f);
    EXPECT_LT(mix, 0.95f);
}

TEST_F(AudioExporterTest, AFailedExportKeepsTheEarlierFilesAndLeavesNoPartialFiles) {
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 4800), 48000, 1);
    for (const char* name : {"system.m4a", "mic.m4a", "mix.m4a"}) platform::writeFileAtomically(folder.path() / name, "earlier");
    // The mix's temporary file can't be created: a folder holds its name.
    fs::create_directory(folder.path() / "partial-mix.m4a");
    fs::create_directory(folder.path() / "partial-mix.m4a" / "keep");
    EXPECT_THROW(AudioExporter::export_(fixtures::meta({"system.caf"}, {}), folder.path()), std::exception);
    for (const char* name : {"system.m4a", "mic.m4a", "mix.m4a"})
        EXPECT_EQ(platform::readFile(folder.path() / name), "earlier") << name;
    EXPECT_FALSE(fs::exists(folder.path() / "partial-system.m4a"));
    EXPECT_FALSE(fs::exists(folder.path() / "partial-mic.m4a"));

    fs::remove_all(folder.path() / "partial-mix.m4a");
    AudioExporter::export_(fixtures::meta({"system.caf"}, {}), folder.path());
    EXPECT_EQ(probe(folder.path() / "mix.m4a").codec, "aac");
    EXPECT_EQ(names(folder.path()), (std::vector<std::string>{"mic.m4a", "mix.m4a", "system.caf", "system.m4a"}));
}

// The encoders run on threads of their own: a write that fails there (here the
// file-size limit, as on a full disk) fails the export like any other error.
TEST_F(AudioExporterTest, AnEncoderFailingPartWayFailsTheExportAndLeavesNoPartialFiles) {
    fixtures::writeCaf(folder.path() / "system.caf", fixtures::sine(440, 48000, 48000 * 20), 48000, 1);
    for (const char* name : {"system.m4a", "mic.m4a", "mix.m4a"}) platform::writeFileAtomically(folder.path() / name, "earlier");
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedSignal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(AudioExporter::export_(fixtures::meta({"system.caf"}, {}), folder.path()), std::exception);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, savedSignal);
    for (const char* name : {"system.m4a", "mic.m4a", "mix.m4a"})
        EXPECT_EQ(platform::readFile(folder.path() / name), "earlier") << name;
    EXPECT_EQ(names(folder.path()), (std::vector<std::string>{"mic.m4a", "mix.m4a", "system.caf", "system.m4a"}));
}

// Another program cutting a segment while it is exported: what follows the cut is no silence
// in the recording, so the export fails naming the file and keeps the earlier outputs.
TEST_F(AudioExporterTest, ASegmentCutWhileExportedFailsTheExportNamingIt) {
    const auto minute = fixtures::sine(440, 48000, 48000 * 60);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> write;
    };
    const Case cases[] = {
        {"system.caf", [&](const auto& path) { fixtures::writeCaf(path, minute, 48000, 1); }},
        {"system-44k.caf", [](const auto& path) { fixtures::writeCaf(path, fixtures::sine(440, 44100, 44100 * 60), 44100, 1); }},
        {"system.m4a", [&](const auto& path) { fixtures::writeM4a(path, minute, 48000, 1); }},
    };
    for (const auto& c : cases) {
        platform::TemporaryFolder recording;
        const auto path = recording.path() / c.name;
        c.write(path);
        for (const char* name : {"mic.m4a", "mix.m4a"}) platform::writeFileAtomically(recording.path() / name, "earlier");
        const test_support::audio::CutOnFirstRead cut(path, 8192);
        try {
            AudioExporter::export_(fixtures::meta({c.name}, {}), recording.path());
            ADD_FAILURE() << c.name << ": exported a file cut while it was read as done";
        } catch (const platform::audio::AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(path.string() + ": ", 0), 0u) << error.what();
        }
        for (const char* name : {"mic.m4a", "mix.m4a"})
            EXPECT_EQ(platform::readFile(recording.path() / name), "earlier") << c.name << " " << name;
        for (const char* name : {"partial-system.m4a", "partial-mic.m4a", "partial-mix.m4a"})
            EXPECT_FALSE(fs::exists(recording.path() / name)) << c.name << " " << name;
    }
}

TEST(AudioExporterNotice, ShowsTimesWithOneDecimalAndThePlacementCounts) {
    EXPECT_EQ(AudioExporter::notice("2026-03-03 07-05", {125.04, 3.46}, 2, 1).text(),
              "exported 2026-03-03 07-05: 125.0 s of audio in 3.5 s; system segments 2, mic segments 1");
}

}  // namespace
}  // namespace quorvane::postprocess
