#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace quorvane::permissions {

// What the probe needs of the outside world; tests replace the player.
struct SystemAudioProbeOptions {
    std::string player = "paplay";
};

// Whether what other programs play really reaches a recording: a short,
// throw-away capture of the default output's monitor while the program plays
// its own test sound, judged by the capture's counters.
struct SystemAudioProbe {
    class Result {
    public:
        enum class Kind { failed, working, silent, noAudio };

        static Result failed(std::string message) { return Result(Kind::failed, std::move(message)); }
        static Result working() { return Result(Kind::working); }
        static Result silent() { return Result(Kind::silent); }
        static Result noAudio() { return Result(Kind::noAudio); }

        Kind kind() const { return kind_; }
        // The text to show; failed only.
        const std::string& message() const { return message_; }
        // The case name: "failed", "working", "silent", "noAudio".
        std::string_view caseName() const;

        friend bool operator==(const Result&, const Result&) = default;

    private:
        explicit Result(Kind kind, std::string message = {}) : kind_(kind), message_(std::move(message)) {}
        Kind kind_;
        std::string message_;
    };

    using Options = SystemAudioProbeOptions;

    // Runs the probe on a worker thread and delivers the result on the main
    // thread, unless `context` is gone by then. The caller is never blocked.
    static void run(QObject* context, std::function<void(Result)> completion, Options options = {});

    // The probe itself; blocks for the sound's length plus 0.3 seconds plus the
    // capture's start and stop. Never throws.
    static Result runBlocking(const Options& options = {});

    // The test sound the program carries: a short two-tone chime, written as a
    // WAV file for the player.
    static void writeTestSound(const std::filesystem::path& file);
};

}  // namespace quorvane::permissions
