#include "app/app/update_controller.hpp"

#include <QCoreApplication>
#include <QMetaObject>

#include "app/app/update_feed.hpp"
#include "app/app/update_signature.hpp"
#include "platform/base/file_io.hpp"

namespace quorvane::app {

UpdateController::UpdateController(Configuration configuration, UpdaterDelegate& delegate)
    : configuration_(std::move(configuration)), delegate_(delegate) {
    schedule();
}

UpdateController::~UpdateController() {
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

void UpdateController::checkForUpdates() {
    if (!canCheck_) return;
    if (reminder_) {
        const UpdateItem item = *std::exchange(reminder_, std::nullopt);
        delegate_.didReceiveAttention(item);
        setCanCheck(false);
        downloadAndInstall(item);
        return;
    }
    startSession(Kind::user);
}

void UpdateController::checkInBackground() {
    if (!canCheck_ || reminder_) return;
    startSession(Kind::scheduled);
}

void UpdateController::inBackground(std::function<std::function<void()>()> work) {
    if (worker_.joinable()) worker_.join();
    std::weak_ptr<Alive> alive = alive_;
    worker_ = std::thread([work = std::move(work), alive] {
        auto then = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [then = std::move(then), alive] {
                if (!alive.expired()) then();
            },
            Qt::QueuedConnection);
    });
}

void UpdateController::startSession(Kind kind) {
    setCanCheck(false);
    const std::string url = configuration_.feedURL;
    const std::string build = configuration_.currentBuild;
    const UpdateTransfer transfer = configuration_.transfer;
    inBackground([this, kind, url, build, transfer]() -> std::function<void()> {
        try {
            if (url.empty()) throw UpdateError("No update feed is set for this build.");
            auto item = UpdateFeed::newest(UpdateFeed::parse(transfer.fetch(url)), build);
            return [this, kind, item] { found(kind, item); };
        } catch (const UpdateError& error) {
            return [this, error] { fail(error); };
        }
    });
}

void UpdateController::found(Kind kind, std::optional<UpdateItem> item) {
    if (!item) {
        finishSession();
        return;
    }
    if (kind == Kind::scheduled) {
        const bool show = delegate_.shouldHandleShowingScheduledUpdate(*item, configuration_.immediateFocus());
        delegate_.willHandleShowingUpdate(show, *item);
        if (!show) {
            // The owner announces it; the session waits for the user's attention.
            reminder_ = item;
            setCanCheck(true);
            return;
        }
        if (!automaticallyDownloads()) {
            finishSession();
            return;
        }
    }
    downloadAndInstall(*item);
}

void UpdateController::downloadAndInstall(const UpdateItem& item) {
    const auto folder = configuration_.downloadFolder;
    const std::string key = configuration_.publicKey;
    const UpdateTransfer transfer = configuration_.transfer;
    inBackground([this, item, folder, key, transfer]() -> std::function<void()> {
        const auto package = folder / ("update-" + item.version + ".package");
        try {
            platform::createPrivateDirectories(folder);
            transfer.download(item.url, package);
            const bool lengthMatches = item.length == 0 || std::filesystem::file_size(package) == item.length;
            if (!lengthMatches || !verifyUpdateSignature(package, item.signature, key)) {
                std::error_code ignored;
                std::filesystem::remove(package, ignored);
                throw UpdateError("The update is improperly signed and could not be validated.");
            }
            return [this, item, package] { readyToInstall(item, package); };
        } catch (const platform::FileError& error) {
            return [this, error = UpdateError(error.what())] { fail(error); };
        } catch (const UpdateError& error) {
            return [this, error] { fail(error); };
        }
    });
}

void UpdateController::readyToInstall(const UpdateItem& item, const std::filesystem::path& package) {
    auto install = [install = configuration_.install, package, item] {
        if (install) install(package, item);
    };
    if (!delegate_.shouldPostponeRelaunch(item, install)) install();
    finishSession();
}

void UpdateController::fail(const UpdateError& error) {
    delegate_.didAbortWithError(error);
    finishSession();
}

void UpdateController::finishSession() {
    reminder_.reset();
    delegate_.willFinishUpdateSession();
    setCanCheck(true);
}

}  // namespace quorvane::app
