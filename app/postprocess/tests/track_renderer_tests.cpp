#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <map>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <numbers>
#include <vector>

#include "app/postprocess/segment_reader.hpp"
#include "app/postprocess/tests/audio_fixtures.hpp"
#include "app/postprocess/track_renderer.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "app/test_support/app_log/app_log_lines.hpp"
#include "platform/audio/audio_file.hpp"
#include "test_support/audio/cut_on_first_read.hpp"

namespace quorvane::postprocess {
namespace {

using platform::audio::AudioFormat;

constexpr AudioFormat output{48000, 1};

// A value per frame that tells file and frame apart.
float tagged(int file, std::int64_t frame) { return static_cast<float>(file) * 0.25f + static_cast<float>(frame % 997) / 8192.0f; }

class TrackRendererTest : public testing::Test {
protected:
    void writeTagged(const char* name, int tag, std::int64_t frames) {
        fixtures::writeCaf(folder.path() / name, fixtures::generate(frames, 1, [tag](std::int64_t i, int) { return tagged(tag, i); }),
                           48000, 1);
    }

    // Renders `total` frames in blocks of `block`.
    std::vector<float> render(TrackRenderer& renderer, std::int64_t total, std::int64_t block) {
        std::vector<float> samples(static_cast<std::size_t>(total), -9.0f);
        for (std::int64_t p = 0; p < total; p += block) renderer.render(samples.data() + p, std::min(block, total - p));
        return samples;
    }

    platform::TemporaryFolder folder;
    test_support::AppLogLines log;  // every category
};

TEST_F(TrackRendererTest, PlaysFilesExactlyWithSilenceAroundAndTheEarlierFileWinningAnOverlap) {
    writeTagged("a.caf", 1, 48000);
    writeTagged("b.caf", 2, 48000);
    // a: 0.1 s .. 1.1 s; b starts 0.5 s before a ends; then silence up to 2.0 s.
    TrackRenderer renderer({{"a.caf", 4800}, {"b.caf", 28800}}, folder.path(), output);
    const std::int64_t total = 96000;
    std::vector<float> samples = render(renderer, total, 16384);
    EXPECT_EQ(renderer.position(), total);

    for (std::int64_t i = 0; i < total; ++i) {
        float expected = 0;
        if (i >= 4800 && i < 52800) expected = tagged(1, i - 4800);
        else if (i >= 52800 && i < 76800) expected = tagged(2, i - 28800);  // its first 24,000 frames unheard
        ASSERT_EQ(samples[static_cast<std::size_t>(i)], expected) << "frame " << i;
    }
    EXPECT_TRUE(log.takeMessages().empty());
}

TEST_F(TrackRendererTest, OddBlockSizesGiveTheSameTimeline) {
    writeTagged("a.caf", 1, 30000);
    TrackRenderer whole({{"a.caf", 10000}}, folder.path(), output);
    TrackRenderer pieces({{"a.caf", 10000}}, folder.path(), output);
    EXPECT_EQ(render(whole, 40000, 40000), render(pieces, 40000, 7));
}

TEST_F(TrackRendererTest, AveragesStereoAndConvertsOtherRatesTo48k) {
    // Left and right differ by a constant that the average cancels.
    fixtures::writeCaf(folder.path() / "stereo.caf", fixtures::generate(44100, 2, [](std::int64_t i, int c) {
                           return static_cast<float>(0.4 * std::sin(2 * std::numbers::pi * 440 * i / 44100.0) +
                                                     (c == 0 ? 0.3 : -0.3));
                       }),
                       44100, 2);
    SegmentReader reader(folder.path() / "stereo.caf", output);
    EXPECT_TRUE(reader.hasConverter());

    TrackRenderer renderer({{"stereo.caf", 0}}, folder.path(), output);
    std::vector<float> samples = render(renderer, 50000, 16384);
    double signal = 0, noise = 0;
    for (std::size_t i = 500; i < 47500; ++i) {
        const double expected = 0.4 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(i) / 48000.0);
        signal += expected * expected;
        noise += (samples[i] - expected) * (samples[i] - expected);
    }
    EXPECT_GT(10 * std::log10(signal / noise), 50.0);
    // One second of audio stays one second long.
    for (std::size_t i = 48100; i < 50000; ++i) ASSERT_EQ(samples[i], 0.0f) << "frame " << i;
    EXPECT_GT(std::fabs(samples[47900]) + std::fabs(samples[47950]), 0.0f);
}

TEST_F(TrackRendererTest, AMonoFileAt48kNeedsNoConverter) {
    writeTagged("a.caf", 1, 100);
    SegmentReader reader(folder.path() / "a.caf", output);
    EXPECT_FALSE(reader.hasConverter());
}

TEST_F(TrackRendererTest, UnreadableAndUnsafeSegmentsStaySilentAndAreLogged) {
    platform::writeFileAtomically(folder.path() / "junk.caf", "not audio at all");
    writeTagged("b.caf", 2, 1000);
    TrackRenderer renderer({{"junk.caf", 0}, {"../b.caf", 100}, {"b.caf", 2000}}, folder.path(), output);
    std::vector<float> samples = render(renderer, 4000, 4000);
    for (std::int64_t i = 0; i < 4000; ++i)
        ASSERT_EQ(samples[static_cast<std::size_t>(i)], i >= 2000 && i < 3000 ? tagged(2, i - 2000) : 0.0f) << i;

    auto messages = log.takeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].rfind("export: skipping unreadable segment junk.caf: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("export: skipping unreadable segment ../b.caf: ", 0), 0u) << messages[1];
}

TEST_F(TrackRendererTest, ATruncatedSegmentEndsWhereItsDataEndsAndSilenceFollows) {
    // Normal after a crash: the rest of the span is silent, and no read error is reported.
    struct Case { const char* name; };
    for (const Case c : {Case{"cut.wav"}, Case{"cut.caf"}}) {
        const auto path = folder.path() / c.name;
        const auto samples20k = fixtures::generate(20000, 1, [](std::int64_t i, int) { return tagged(3, i); });
        if (path.extension() == ".wav") {
            platform::audio::PcmBuffer buffer(output, 20000);
            std::copy(samples20k.begin(), samples20k.end(), buffer.channel(0));
            buffer.setFrameLength(20000);
            platform::audio::writeWavFile(path.string(), buffer, platform::audio::WavSampleType::float32);
        } else {
            fixtures::writeCaf(path, samples20k, 48000, 1);
        }
        std::filesystem::resize_file(path, std::filesystem::file_size(path) - 4 * 8000);  // lose 8,000 frames
        TrackRenderer renderer({{c.name, 0}}, folder.path(), output);
        std::vector<float> samples = render(renderer, 20000, 16384);
        for (std::int64_t i = 0; i < 20000; ++i)
            ASSERT_EQ(samples[static_cast<std::size_t>(i)], i < 12000 ? tagged(3, i) : 0.0f) << c.name << " frame " << i;
        auto messages = log.takeMessages();
        EXPECT_TRUE(messages.empty()) << c.name << ": " << messages.front();
    }
}

// Writes over the file's last bytes where it stands, keeping its size (another program's
// editor saving in place, a capture that went on writing).
void writeOverTheEnd(const std::filesystem::path& path) {
    const std::string bytes(4096, '\x3f');
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(std::filesystem::file_size(path) - bytes.size())),
              ssize_t(bytes.size()));
    ::close(fd);
}

// A segment measured by the plan that changes before or while it plays: no silence or other
// samples in its place, but an error naming the file.
TEST_F(TrackRendererTest, ASegmentChangedSinceItWasMeasuredFailsNamingIt) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> change;
        std::string error;  // after "<path>: "; empty for a cut whose moment decides the text
    };
    const Case cases[] = {
        {"replaced by a shorter file", [this](const auto&) { writeTagged("a.caf", 2, 4800); },
         "it changed while it was exported, from 196096 to 23296 bytes"},
        {"removed", [](const auto& path) { std::filesystem::remove(path); }, ""},
        {"replaced by another file of its size",
         [this](const auto& path) {
             writeTagged("b.caf", 2, 48000);
             std::filesystem::rename(path.parent_path() / "b.caf", path);
         },
         "it was replaced while it was exported"},
        {"written over in place, keeping its size", writeOverTheEnd, "it was rewritten while it was exported"},
    };
    // Measured long after the capture wrote it, as an export at the next launch measures it.
    const auto writeMeasured = [&](std::int64_t frames) {
        writeTagged("a.caf", 1, frames);
        const auto path = folder.path() / "a.caf";
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) - std::chrono::hours(1));
        const auto measured = measureFile(path);
        EXPECT_TRUE(measured);
        return std::map<std::string, MeasuredFile>{{"a.caf", measured.value_or(MeasuredFile{})}};
    };
    for (const auto& c : cases) {
        const auto measured = writeMeasured(48000);
        const auto path = folder.path() / "a.caf";
        c.change(path);
        TrackRenderer renderer({{"a.caf", 0}}, folder.path(), output, measured);
        try {
            render(renderer, 48000, 4096);
            ADD_FAILURE() << c.name << ": rendered as done";
        } catch (const platform::audio::AudioFileError& error) {
            const std::string what = error.what();
            EXPECT_EQ(what.rfind(path.string() + ": ", 0), 0u) << c.name << ": " << what;
            if (!c.error.empty()) {
                EXPECT_EQ(what, path.string() + ": " + c.error) << c.name;
            }
        }
    }

    // Cut while it plays, after it was opened.
    writeTagged("a.caf", 1, 48000 * 60);
    const auto path = folder.path() / "a.caf";
    {
        TrackRenderer renderer({{"a.caf", 0}}, folder.path(), output);
        const test_support::audio::CutOnFirstRead cut(path, 8192);
        try {
            render(renderer, 48000 * 60, 4096);
            ADD_FAILURE() << "a file cut while it played was rendered as done";
        } catch (const platform::audio::AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(path.string() + ": ", 0), 0u) << error.what();
        }
    }

    // Written over in place while it plays, its size kept: the samples after the change are
    // not the recording's.
    {
        const auto measured = writeMeasured(48000 * 60);
        TrackRenderer renderer({{"a.caf", 0}}, folder.path(), output, measured);
        const test_support::files::OnFirstRead rewrite(path, [&] { writeOverTheEnd(path); }, IN_ACCESS);
        try {
            render(renderer, 48000 * 60, 4096);
            ADD_FAILURE() << "a file written over while it played was rendered as done";
        } catch (const platform::audio::AudioFileError& error) {
            EXPECT_EQ(std::string(error.what()), path.string() + ": it was rewritten while it was exported");
        }
    }
}

}  // namespace
}  // namespace quorvane::postprocess
