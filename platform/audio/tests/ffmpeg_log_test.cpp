#include "platform/audio/ffmpeg_log.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/aac_encoder.hpp"
#include "platform/audio/audio_file.hpp"
#include "platform/audio/tests/scratch_folder.hpp"

extern "C" {
#include <libavutil/log.h>
}

namespace platform::audio {
namespace {

// What the process writes to standard error while it lives (into a file of its own).
class CapturedStandardError {
public:
    explicit CapturedStandardError(std::filesystem::path file) : file_(std::move(file)) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int into = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(into, STDERR_FILENO);
        ::close(into);
    }
    ~CapturedStandardError() { restore(); }
    std::string text() {
        restore();
        std::ifstream in(file_);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::filesystem::path file_;
    int saved_ = -1;
};

// One line as the handler got it.
struct Line {
    bool warning;
    std::string text;
};

// An encoder's statistics and a decoder's complaints over a damaged file reach the handler, one
// whole line each, told apart; standard error gets none of them.
TEST(FfmpegLog, RoutedLinesReachTheHandlerAndNothingReachesStandardError) {
    const tests::ScratchFolder scratch;
    const std::filesystem::path& folder = scratch.path();
    std::mutex lock;
    std::vector<Line> lines;
    routeFfmpegLog([&](bool warning, std::string_view line) {
        std::lock_guard guard(lock);
        lines.push_back({warning, std::string(line)});
    });
    // A failed check must not leave FFmpeg calling into this test's locals.
    struct Unroute {
        ~Unroute() { routeFfmpegLog({}); }
    } unroute;
    {
        CapturedStandardError standardError(folder / "stderr.txt");
        // The encoder reports its statistics when it closes.
        PcmBuffer tone({48000, 1}, 48000);
        for (std::uint32_t i = 0; i < 48000; ++i) {
            tone.channel(0)[i] = 0.5f * std::sin(2 * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / 48000);
        }
        tone.setFrameLength(48000);
        AacEncoder encoder((folder / "tone.m4a").string(), {48000, 1}, 64000);
        encoder.write(tone);
        encoder.close();

        // The same file with its audio overwritten: the decoder complains.
        std::ifstream in(folder / "tone.m4a", std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const auto audio = bytes.find("mdat");
        ASSERT_NE(audio, std::string::npos);
        for (std::size_t i = audio + 64; i < bytes.size() && i < audio + 4000; i += 7) bytes[i] = static_cast<char>(0xA5);
        std::ofstream(folder / "broken.m4a", std::ios::binary) << bytes;
        try {
            AudioFile broken(folder / "broken.m4a");
            PcmBuffer piece(broken.format(), 4096);
            while (broken.read(piece) > 0) {
            }
        } catch (const AudioFileError&) {
            // A refusal is fine too; what FFmpeg said on the way is what counts.
        }
        EXPECT_EQ(standardError.text(), "");
    }

    const auto has = [&](bool warning, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const Line& line) { return line.warning == warning && line.text.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(has(false, "] Qavg: ")) << "the encoder's statistics, as information";
    EXPECT_TRUE(has(true, "[aac @ ")) << "the decoder's complaints, as warnings";
    for (const auto& line : lines) {
        EXPECT_FALSE(line.text.empty());
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;
    }
}

TEST(FfmpegLog, AMessageLongerThanALineBufferStillEndsItsLine) {
    std::vector<std::string> lines;
    routeFfmpegLog([&](bool, std::string_view line) { lines.emplace_back(line); });
    struct Unroute {
        ~Unroute() { routeFfmpegLog({}); }
    } unroute;
    const std::string longText(3000, 'x');
    av_log(nullptr, AV_LOG_WARNING, "%s\n", longText.c_str());
    av_log(nullptr, AV_LOG_WARNING, "next\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 100), longText.substr(0, 100));
    EXPECT_EQ(lines[1], "next");
}

}  // namespace
}  // namespace platform::audio
