#include "app/app/update_controller.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <cctype>

#include "app/app/core_log.hpp"
#include "app/app/update_feed.hpp"
#include "app/app/update_signature.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;
using diagnostics::publicValue;

const char* const improperlySigned = "The update is improperly signed and could not be validated.";

// The package as the feed announced it: its length (when given) and its signature.
bool verifies(const fs::path& package, const UpdateItem& item, const std::string& publicKey) {
    std::error_code error;
    const auto size = fs::file_size(package, error);
    if (error || (item.length != 0 && size != item.length)) return false;
    return verifyUpdateSignature(package, item.signature, publicKey);
}

void removeQuietly(const fs::path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

}  // namespace

// The latest progress of a download; the worker posts at most one update at a
// time to the main thread, so a fast transfer cannot flood the event loop.
struct UpdateController::Progress {
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::uint64_t> expectedLength{0};
    std::atomic<bool> posted{false};
};

UpdateController::UpdateController(Configuration configuration, UpdaterDelegate& delegate)
    : configuration_(std::move(configuration)), delegate_(delegate), driver_(configuration_.userDriver.get()) {
    schedule();
}

UpdateController::~UpdateController() {
    stop_.request_stop();
    alive_.reset();
    if (worker_.joinable()) worker_.join();
}

bool UpdateController::automaticallyChecks() const {
    return configuration_.defaults && configuration_.defaults->boolean(automaticallyChecksKey).value_or(true);
}

void UpdateController::setAutomaticallyChecks(bool value) {
    if (!configuration_.defaults) return;
    configuration_.defaults->set(automaticallyChecksKey, value);
    schedule();
}

bool UpdateController::automaticallyDownloads() const {
    return configuration_.defaults && configuration_.defaults->boolean(automaticallyDownloadsKey).value_or(false);
}

void UpdateController::setAutomaticallyDownloads(bool value) {
    if (configuration_.defaults) configuration_.defaults->set(automaticallyDownloadsKey, value);
}

std::optional<std::string> UpdateController::feedURL() const {
    if (configuration_.feedURL.empty()) return std::nullopt;
    return configuration_.feedURL;
}

void UpdateController::schedule() {
    nextCheck_.reset();
    if (configuration_.clock == nullptr || !automaticallyChecks()) return;
    nextCheck_ = configuration_.clock->after(std::chrono::duration_cast<std::chrono::milliseconds>(checkInterval),
                                             std::chrono::minutes(30), [this] {
                                                 checkInBackground();
                                                 schedule();
                                             });
}

void UpdateController::setCanCheck(bool value) {
    if (value == canCheck_) return;
    canCheck_ = value;
    if (canCheckObserver_) canCheckObserver_();
}

template <typename... Choice, typename Handle>
std::function<void(Choice...)> UpdateController::once(Handle handle) {
    const auto step = ++step_;
    return [this, alive = std::weak_ptr<Alive>(alive_), step, handle = std::move(handle)](Choice... choice) {
        if (alive.expired() || step != step_) return;
        ++step_;
        handle(choice...);
    };
}

void UpdateController::checkForUpdates() {
    if (!canCheck_) return;
    if (reminder_) {
        const UpdateItem item = *std::exchange(reminder_, std::nullopt);
        delegate_.didReceiveAttention(item);
        setCanCheck(false);
        kind_ = Kind::user;
        engaged_ = true;
        stop_ = std::stop_source();
        offer(item);
        return;
    }
    startSession(Kind::user);
}

void UpdateController::checkInBackground() {
    if (!canCheck_ || reminder_) return;
    startSession(Kind::scheduled);
}

void UpdateController::onMainThread(std::weak_ptr<Alive> alive, std::function<void()> work) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [work = std::move(work), alive = std::move(alive)] {
            if (!alive.expired()) work();
        },
        Qt::QueuedConnection);
}

void UpdateController::inBackground(std::function<std::function<void()>()> work) {
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([work = std::move(work), alive = std::weak_ptr<Alive>(alive_)] { onMainThread(alive, work()); });
}

void UpdateController::startSession(Kind kind) {
    kind_ = kind;
    engaged_ = kind == Kind::user;
    stop_ = std::stop_source();
    setCanCheck(false);
    if (engaged_ && driver_ != nullptr) {
        windowShown_ = true;
        driver_->showCheckingForUpdates(once([this] { cancel(); }));
    }
    const std::string url = configuration_.feedURL;
    const std::string build = configuration_.currentBuild;
    const UpdateTransfer transfer = configuration_.transfer;
    const std::stop_source stop = stop_;
    inBackground([this, url, build, transfer, stop]() -> std::function<void()> {
        try {
            if (url.empty()) throw UpdateError("No update feed is set for this build.");
            auto item = UpdateFeed::newest(UpdateFeed::parse(transfer.fetch(url, 4 << 20, stop.get_token())), build);
            return [this, item, stop] { stop.stop_requested() ? finishSession() : found(item); };
        } catch (const UpdateError& error) {
            return [this, error, stop] { stop.stop_requested() ? finishSession() : fail(error); };
        }
    });
}

void UpdateController::found(std::optional<UpdateItem> item) {
    if (item && kind_ == Kind::scheduled && configuration_.defaults &&
        configuration_.defaults->string(skippedVersionKey) == item->version) {
        item.reset();
    }
    if (!item) {
        if (engaged_ && driver_ != nullptr) {
            windowShown_ = true;
            driver_->showUpToDate(configuration_.currentVersion, once([this] { finishSession(); }));
            return;
        }
        finishSession();
        return;
    }
    if (kind_ == Kind::scheduled) {
        const bool show = delegate_.shouldHandleShowingScheduledUpdate(*item, configuration_.immediateFocus());
        delegate_.willHandleShowingUpdate(show, *item);
        if (!show) {
            // The owner announces it; the session waits for the user's attention.
            reminder_ = item;
            setCanCheck(true);
            return;
        }
        if (automaticallyDownloads()) {
            obtain(*item);  // silently; the user sees it once it is ready
            return;
        }
    }
    offer(*item);
}

void UpdateController::offer(const UpdateItem& item) {
    if (driver_ == nullptr) {
        // Nobody to ask: what the user asked for is fetched and verified, nothing more.
        if (kind_ == Kind::user) {
            obtain(item);
        } else {
            finishSession();
        }
        return;
    }
    windowShown_ = true;
    driver_->showUpdateFound(item, configuration_.currentVersion, kind_ == Kind::user,
                             once<UpdateFoundChoice>([this, item](UpdateFoundChoice choice) {
                                 switch (choice) {
                                 case UpdateFoundChoice::install:
                                     engaged_ = true;
                                     obtain(item);
                                     return;
                                 case UpdateFoundChoice::skipThisVersion:
                                     if (configuration_.defaults) configuration_.defaults->set(skippedVersionKey, item.version);
                                     finishSession();
                                     return;
                                 case UpdateFoundChoice::remindLater:
                                     finishSession();
                                     return;
                                 }
                             }));
}

std::filesystem::path UpdateController::packageFile(const UpdateItem& item) const {
    // The version comes from the feed: only a plain file name may come of it.
    std::string name = item.version;
    for (char& c : name) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return configuration_.downloadFolder / ("update-" + name + ".package");
}

// Reuses a package kept from an earlier session when it still verifies;
// otherwise downloads it. Either way it is verified before anything else.
void UpdateController::obtain(const UpdateItem& item) {
    const auto folder = configuration_.downloadFolder;
    const auto package = packageFile(item);
    const std::string key = configuration_.publicKey;
    const UpdateTransfer transfer = configuration_.transfer;
    const std::stop_source stop = stop_;
    auto progress = std::make_shared<Progress>();
    const bool visible = engaged_ && driver_ != nullptr;
    const std::weak_ptr<Alive> alive = alive_;
    inBackground([this, item, folder, package, key, transfer, stop, progress, visible, alive]() -> std::function<void()> {
        try {
            platform::createPrivateDirectories(folder);
            if (verifies(package, item, key)) return [this, item, package] { verified(item, package); };
            removeQuietly(package);
            UpdateTransfer::Progress report;
            if (visible) {
                onMainThread(alive, [this, item, stop] {
                    if (!stop.stop_requested()) downloadStarted(item);
                });
                report = [this, item, stop, progress, alive](std::uint64_t received, std::uint64_t expectedLength) {
                    progress->received = received;
                    progress->expectedLength = expectedLength != 0 ? expectedLength : item.length;
                    if (progress->posted.exchange(true)) return;
                    onMainThread(alive, [this, stop, progress] {
                        progress->posted = false;
                        if (!stop.stop_requested()) driver_->showDownloadProgress(progress->received, progress->expectedLength);
                    });
                };
            }
            transfer.download(item.url, package, stop.get_token(), report, item.length);
            if (!verifies(package, item, key)) {
                removeQuietly(package);
                throw UpdateError(improperlySigned);
            }
            return [this, item, package, stop] {
                if (!stop.stop_requested()) {
                    verified(item, package);
                    return;
                }
                removeQuietly(package);
                finishSession();
            };
        } catch (const platform::FileError& error) {
            return [this, error = UpdateError(error.what()), stop] { stop.stop_requested() ? finishSession() : fail(error); };
        } catch (const UpdateError& error) {
            return [this, error, stop] { stop.stop_requested() ? finishSession() : fail(error); };
        }
    });
}

void UpdateController::downloadStarted(const UpdateItem& item) {
    windowShown_ = true;
    driver_->showDownloadStarted(item, once([this] { cancel(); }));
}

void UpdateController::verified(const UpdateItem& item, const std::filesystem::path& package) {
    if (driver_ == nullptr) {
        updatesLog().notice({"updates: ", publicValue(item.displayVersion),
                             " is downloaded and verified; installing it needs the update window"});
        finishSession();
        return;
    }
    windowShown_ = true;
    driver_->showReadyToInstall(
        item, once<ReadyToInstallChoice>([this, item, package](ReadyToInstallChoice choice) {
            if (choice == ReadyToInstallChoice::installAndRelaunch) {
                install(item, package);
            } else {
                finishSession();  // the package stays for the next time
            }
        }));
}

void UpdateController::install(const UpdateItem& item, const std::filesystem::path& package) {
    // May run long after this session (a postponed relaunch), even after this
    // controller is gone: it holds what it needs, and checks the package once more.
    auto install = [install = configuration_.install, key = configuration_.publicKey, package, item] {
        if (!verifies(package, item, key)) {
            updatesLog().notice({"updates: ", publicValue(item.displayVersion), " not installed: ", improperlySigned});
            return;
        }
        if (install) install(package, item);
    };
    if (!delegate_.shouldPostponeRelaunch(item, install)) install();
    finishSession();
}

void UpdateController::cancel() {
    // The session ends when the worker returns, which the stop request hurries.
    stop_.request_stop();
    if (windowShown_) driver_->dismiss();
    windowShown_ = false;
}

void UpdateController::fail(const UpdateError& error) {
    delegate_.didAbortWithError(error);
    if (engaged_ && driver_ != nullptr) {
        windowShown_ = true;
        driver_->showError(error, once([this] { finishSession(); }));
        return;
    }
    finishSession();
}

void UpdateController::finishSession() {
    reminder_.reset();
    ++step_;  // no reply of this session counts any more
    if (windowShown_) driver_->dismiss();
    windowShown_ = false;
    engaged_ = false;
    delegate_.willFinishUpdateSession();
    setCanCheck(true);
}

}  // namespace quorvane::app
