#pragma once

#include <QObject>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/preferences.hpp"

namespace quorvane::transcription {

// The Whisper model on disk and how far it is: downloaded once on request,
// then prepared (loaded once with prewarming) after every download and every
// new application build. Downloads and preparations run on a thread of their
// own, one at a time; their ends come back to the main thread.
//
// Main thread only (the thread of a running Qt event loop).
class WhisperModelStore : public QObject {
    Q_OBJECT

public:
    struct State {
        enum class Kind { notDownloaded, downloading, preparing, ready, failed };
        Kind kind = Kind::notDownloaded;
        double fraction = 0;  // downloading
        std::string message;  // failed
        friend bool operator==(const State&, const State&) = default;
    };

    static constexpr const char* repository = "vantrelhq/osmilune-coreml";
    static constexpr const char* variant = "openai_whisper-large-v3-v20240930_turbo_632MB";
    // What a hub that lacks `name` (the revision "main": the repository itself)
    // at `endpoint` is told as: "The model repository … (revision main) wasn't found at …".
    static std::string notFoundText(const std::string& name, const std::string& endpoint);
    static constexpr const char* preparedForKey = "QVNWhisperPreparedFor";

    struct Services {
        // Off the main thread: fetches the model's files under `base` in the
        // hub's layout; reports fractions from any thread; ends early on `stop`.
        std::function<void(const std::filesystem::path& base, const std::function<void(double)>& progress,
                           std::stop_token stop)>
            download;
        // Off the main thread: loads the model once with prewarming.
        std::function<void(const std::filesystem::path& modelFolder, const std::filesystem::path& base)> prepare;
        std::shared_ptr<platform::Preferences> preferences;
        // Changes with every build of the application.
        std::function<std::string()> buildKey = [] { return binaryKey("/proc/self/exe"); };
    };

    // The Whisper engine's download from the model hub at `endpoint`: the one
    // folder of the repository that the variant names, at revision "main".
    static std::function<void(const std::filesystem::path&, const std::function<void(double)>&, std::stop_token)>
    hubDownload(std::string endpoint);

    WhisperModelStore(std::filesystem::path base, Services services, QObject* parent = nullptr);
    ~WhisperModelStore() override;

    const State& state() const { return state_; }
    const std::filesystem::path& base() const { return base_; }
    std::filesystem::path modelFolder() const;
    bool isDownloaded() const;

    void download();
    // `done` runs on the main thread with no error once the model is ready,
    // or with the TranscriptionError that says why it can't be.
    void waitUntilReady(std::function<void(std::exception_ptr)> done);
    // The same wait from another thread (a transcription job's): blocks until
    // the model is ready, throws the store's error, or
    // CancellationError once `stop` is requested.
    void waitUntilReadyFromWorker(std::stop_token stop);
    void prepareIfNeeded();
    void cancel();
    void retry();
    void remove();

    // "<size>-<whole seconds of modification>" of the executable; "unknown"
    // when it can't be read.
    static std::string binaryKey(const std::filesystem::path& executable);

signals:
    void stateChanged();

private:
    void setState(State state);
    void prepare();
    void resumeWaiters(std::exception_ptr error);
    void downloadEnded(std::exception_ptr error, bool cancelled);
    void preparationEnded(std::exception_ptr error, double seconds);

    std::filesystem::path base_;
    Services services_;
    State state_;
    bool running_ = false;
    std::vector<std::function<void(std::exception_ptr)>> waiters_;
    std::jthread task_;
};

}  // namespace quorvane::transcription
