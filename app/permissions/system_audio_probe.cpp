#include "app/permissions/system_audio_probe.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <numbers>
#include <thread>
#include <vector>

#include "app/capture/system_audio_capture.hpp"
#include "app/diagnostics/app_log.hpp"
#include "app/permissions/pool_work.hpp"
#include "platform/audio/wav_file.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "platform/base/uuid.hpp"

extern char** environ;

namespace quorvane::permissions {
namespace {

using diagnostics::AppLog;
using diagnostics::privateValue;
using diagnostics::publicValue;

const AppLog& log() {
    static const AppLog value(diagnostics::logCategory::permissions);
    return value;
}

constexpr auto firstBufferLimit = std::chrono::seconds(5);  // an idle null output takes about 2 s

// Removes the probe's folder on every way out.
struct FolderRemoval {
    std::filesystem::path folder;
    ~FolderRemoval() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

// Plays the file at 40 % volume and waits for the player to end. Throws
// std::system_error when the player cannot be started.
void play(const std::string& player, const std::filesystem::path& file) {
    std::vector<std::string> args{player, "--volume=26214", file.string()};  // 0.4 of 65536
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int status = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (status != 0) throw std::system_error(status, std::generic_category());
    int exitStatus = 0;
    while (waitpid(pid, &exitStatus, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

std::string_view SystemAudioProbe::Result::caseName() const {
    switch (kind_) {
        case Kind::failed: return "failed";
        case Kind::working: return "working";
        case Kind::silent: return "silent";
        case Kind::noAudio: return "noAudio";
    }
    return "failed";
}

void SystemAudioProbe::writeTestSound(const std::filesystem::path& file) {
    constexpr int rate = 48000;
    constexpr auto frames = static_cast<std::uint32_t>(rate * 0.6);
    platform::audio::PcmBuffer buffer({rate, 1}, frames);
    float* samples = buffer.channel(0);
    for (std::uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double tone = t < 0.15 ? 1318.5 : 1760.0;  // E6 then A6
        const double start = t < 0.15 ? 0 : 0.15;
        const double envelope = std::exp(-(t - start) * 6.0) * std::min(1.0, (t - start) * 400.0);
        samples[i] = static_cast<float>(0.5 * envelope * std::sin(2 * std::numbers::pi * tone * t));
    }
    buffer.setFrameLength(frames);
    platform::audio::writeWavFile(file.string(), buffer, platform::audio::WavSampleType::int16);
}

SystemAudioProbe::Result SystemAudioProbe::runBlocking(const Options& options) {
    const FolderRemoval folder{platform::temporaryDirectory() / ("qvn-probe-" + platform::Uuid::random().toString())};
    capture::SystemAudioCapture capture;
    try {
        platform::createPrivateDirectory(folder.folder);
        capture.start(folder.folder);
    } catch (const std::exception& error) {
        log().error({"probe: couldn't start the system tap: ", publicValue(error)});
        return Result::failed(error.what());
    }

    // A monitor stream delivers its first buffer a moment after it starts
    // (unlike a tap, which is live at once); sound played before then would be
    // missed. A server that sends nothing for this long has no audio for us.
    const auto limit = std::chrono::steady_clock::now() + firstBufferLimit;
    while (capture.stats().snapshot().callbacks < 1 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    try {
        const auto sound = folder.folder / "test-sound.wav";
        writeTestSound(sound);
        play(options.player, sound);
    } catch (const std::exception& error) {
        log().error({"probe: couldn't play the test sound: ", publicValue(error)});
    }
    // The last buffers of what was played are still on their way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const auto counters = capture.stats().snapshot();  // one locked read: one moment
    const Result result = counters.peak > 0      ? Result::working()
                          : counters.callbacks < 1 ? Result::noAudio()
                                                   : Result::silent();
    log().notice({"probe: ", publicValue(std::string(result.caseName())), "; callbacks ",
                  publicValue(counters.callbacks), " frames ", publicValue(counters.frames), " peak ",
                  privateValue(counters.peak)});
    capture.stop();
    return result;
}

void SystemAudioProbe::run(QObject* context, std::function<void(Result)> completion, Options options) {
    runOnPool<Result>(context, [options = std::move(options)] { return runBlocking(options); }, std::move(completion));
}

}  // namespace quorvane::permissions
