#include "app/transcription/whisper_model_store.hpp"

#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

#include "app/diagnostics/app_log.hpp"
#include "app/transcription/cancellation_error.hpp"
#include "app/transcription/transcription_error.hpp"
#include "app/transcription/transcription_log.hpp"
#include "osmilune/core/osmilune.hpp"
#include "platform/base/file_io.hpp"
#include "tarvenic/hub/hub_client_error.hpp"

namespace quorvane::transcription {

namespace {

using diagnostics::publicValue;
using Kind = WhisperModelStore::State::Kind;

constexpr const char* modelFiles[] = {"AudioEncoder.mlmodelc", "TextDecoder.mlmodelc", "MelSpectrogram.mlmodelc",
                                      "config.json"};

// Why a download failed. The hub client's download error says "Download failed: " itself; the
// store says it, so only the reason is taken from that one.
std::string downloadFailure(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const tarvenic::hub::HubClientError& failure) {
        if (failure.code() == tarvenic::hub::HubClientError::Code::downloadError) return failure.payload();
    } catch (...) {
    }
    return describe(error);
}

}  // namespace

std::string WhisperModelStore::notFoundText(const std::string& name, const std::string& endpoint) {
    const std::string where = endpoint.empty() ? std::string("the model hub") : endpoint;
    // The revision is the last part of the repository's own address.
    if (name == "main") {
        return std::string("The model repository ") + repository + " (revision main) wasn't found at " + where + ".";
    }
    return "The file " + name + " wasn't found in the model repository " + repository + " at " + where + ".";
}

std::function<void(const std::filesystem::path&, const std::function<void(double)>&, std::stop_token)>
WhisperModelStore::hubDownload(std::string endpoint) {
    return [endpoint](const std::filesystem::path& base, const std::function<void(double)>& progress,
                      std::stop_token stop) {
        // The returned folder is not needed: the store relies on the layout under `base`.
        try {
            osmilune::Osmilune::download(
                variant, base, false, repository, std::nullopt, endpoint,
                [&progress](const tarvenic::hub::Progress& report) { progress(report.fractionCompleted()); }, stop);
        } catch (const tarvenic::hub::HubClientError& error) {
            if (error.code() != tarvenic::hub::HubClientError::Code::fileNotFound) throw;
            // The client names only the last part of what it asked for ("main").
            throw TranscriptionError(notFoundText(error.payload(), endpoint));
        }
    };
}

WhisperModelStore::WhisperModelStore(std::filesystem::path base, Services services, QObject* parent)
    : QObject(parent), base_(std::move(base)), services_(std::move(services)) {
    if (isDownloaded()) {
        const auto prepared = services_.preferences->string(preparedForKey);
        state_.kind = prepared && *prepared == services_.buildKey() ? Kind::ready : Kind::preparing;
    }
}

WhisperModelStore::~WhisperModelStore() {
    task_.request_stop();
    if (task_.joinable()) task_.join();
}

std::filesystem::path WhisperModelStore::modelFolder() const { return base_ / "models" / repository / variant; }

bool WhisperModelStore::isDownloaded() const {
    std::error_code error;
    for (const auto* file : modelFiles) {
        if (!std::filesystem::exists(modelFolder() / file, error)) return false;
    }
    return true;
}

std::string WhisperModelStore::binaryKey(const std::filesystem::path& executable) {
    struct stat facts {};
    if (::stat(executable.c_str(), &facts) != 0) return "unknown";
    return std::to_string(facts.st_size) + "-" + std::to_string(facts.st_mtim.tv_sec);
}

void WhisperModelStore::setState(State state) {
    if (state == state_) return;
    state_ = std::move(state);
    emit stateChanged();
}

void WhisperModelStore::download() {
    if (running_ || isDownloaded()) return;
    running_ = true;
    setState({Kind::downloading, 0, {}});
    log().notice({"whisper model: download started"});
    if (task_.joinable()) task_.join();
    task_ = std::jthread([this](std::stop_token stop) {
        std::exception_ptr error;
        try {
            platform::createPrivateDirectories(base_);
            services_.download(
                base_,
                [this](double fraction) {
                    QMetaObject::invokeMethod(
                        this,
                        [this, fraction] {
                            if (state_.kind == Kind::downloading) setState({Kind::downloading, fraction, {}});
                        },
                        Qt::QueuedConnection);
                },
                stop);
            if (stop.stop_requested()) throw CancellationError();
            if (!isDownloaded()) throw TranscriptionError("The download is incomplete.");
        } catch (...) {
            error = std::current_exception();
        }
        const bool cancelled = stop.stop_requested();
        QMetaObject::invokeMethod(this, [this, error, cancelled] { downloadEnded(error, cancelled); },
                                  Qt::QueuedConnection);
    });
}

void WhisperModelStore::downloadEnded(std::exception_ptr error, bool cancelled) {
    if (task_.joinable()) task_.join();
    running_ = false;
    if (!error) {
        log().notice({"whisper model: downloaded"});
        prepare();  // the waiters stay until the preparation ends
        return;
    }
    if (cancelled || isCancellation(error)) {
        log().notice({"whisper model: download cancelled"});
        std::error_code ignored;
        std::filesystem::remove_all(base_ / "models", ignored);
        setState({});
    } else {
        const auto reason = downloadFailure(error);
        log().error({"whisper model: download failed: ", publicValue(reason)});
        setState({Kind::failed, 0, "Download failed: " + reason});
    }
    resumeWaiters(std::make_exception_ptr(TranscriptionError("The Whisper model isn't ready.")));
}

void WhisperModelStore::prepare() {
    if (running_) return;
    running_ = true;
    setState({Kind::preparing, 0, {}});
    log().notice({"whisper model: preparing"});
    if (task_.joinable()) task_.join();
    task_ = std::jthread([this](std::stop_token) {
        const auto start = std::chrono::steady_clock::now();
        std::exception_ptr error;
        try {
            services_.prepare(modelFolder(), base_);
            std::error_code ignored;
            if (!std::filesystem::exists(base_ / "models/openai/whisper-large-v3/tokenizer.json", ignored)) {
                throw TranscriptionError("The tokenizer wasn't saved.");
            }
        } catch (...) {
            error = std::current_exception();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QMetaObject::invokeMethod(this, [this, error, seconds] { preparationEnded(error, seconds); },
                                  Qt::QueuedConnection);
    });
}

void WhisperModelStore::preparationEnded(std::exception_ptr error, double seconds) {
    if (task_.joinable()) task_.join();
    running_ = false;
    if (error) {
        log().error({"whisper model: prepare failed: ", publicValue(describe(error))});
        setState({Kind::failed, 0, "Couldn't prepare the model: " + describe(error)});
        resumeWaiters(error);
        return;
    }
    services_.preferences->set(preparedForKey, services_.buildKey());
    log().notice({"whisper model: ready in ", publicValue(static_cast<std::int64_t>(seconds)), "s"});
    setState({Kind::ready, 0, {}});
    resumeWaiters(nullptr);
}

void WhisperModelStore::resumeWaiters(std::exception_ptr error) {
    auto waiters = std::move(waiters_);
    waiters_.clear();
    for (auto& waiter : waiters) waiter(error);
}

void WhisperModelStore::waitUntilReady(std::function<void(std::exception_ptr)> done) {
    switch (state_.kind) {
    case Kind::ready:
        done(nullptr);
        return;
    case Kind::notDownloaded:
    case Kind::failed:
        done(std::make_exception_ptr(TranscriptionError("Download the Whisper model in Settings first.")));
        return;
    case Kind::downloading:
    case Kind::preparing:
        if (!running_) prepare();
        waiters_.push_back(std::move(done));
        return;
    }
}

void WhisperModelStore::waitUntilReadyFromWorker(std::stop_token stop) {
    struct Outcome {
        std::mutex mutex;
        std::condition_variable changed;
        bool done = false;
        std::exception_ptr error;
    };
    const auto outcome = std::make_shared<Outcome>();
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            waitUntilReady([outcome](std::exception_ptr error) {
                std::lock_guard lock(outcome->mutex);
                outcome->done = true;
                outcome->error = error;
                outcome->changed.notify_all();
            });
        },
        Qt::QueuedConnection);
    // Registered before the lock is taken: a stop already requested runs it at once.
    std::stop_callback wake(stop, [outcome] {
        std::lock_guard inner(outcome->mutex);
        outcome->changed.notify_all();
    });
    std::unique_lock lock(outcome->mutex);
    outcome->changed.wait(lock, [&] { return outcome->done || stop.stop_requested(); });
    if (!outcome->done) throw CancellationError();
    if (outcome->error) std::rethrow_exception(outcome->error);
}

void WhisperModelStore::prepareIfNeeded() {
    if (!running_ && state_.kind == Kind::preparing) prepare();
}

void WhisperModelStore::cancel() {
    if (running_) task_.request_stop();
}

void WhisperModelStore::retry() {
    if (running_) return;
    if (isDownloaded()) {
        prepare();
    } else {
        download();
    }
}

void WhisperModelStore::remove() {
    if (running_) return;
    std::error_code error;
    std::filesystem::remove_all(base_ / "models", error);
    services_.preferences->remove(preparedForKey);
    // Files left behind would make a later Download do nothing: keep Delete on offer instead.
    if (isDownloaded()) {
        const std::string reason = error ? error.message() : std::string("the model files are still there");
        log().error({"whisper model: couldn't delete: ", publicValue(reason)});
        setState({Kind::failed, 0, "Couldn't delete the model: " + reason});
        return;
    }
    setState({});
    log().notice({"whisper model: deleted"});
}

}  // namespace quorvane::transcription
