#include "app/app/updater.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>
#include <QStandardPaths>

#include "app/diagnostics/app_log.hpp"
#include "platform/base/xdg_folders.hpp"

namespace quorvane::app {
namespace {

using diagnostics::AppLog;
using diagnostics::publicValue;

const AppLog& log() {
    static const AppLog value(diagnostics::logCategory::updates);
    return value;
}

std::optional<std::string> given(const char* value) {
    if (value == nullptr || value[0] == '\0') return std::nullopt;
    return std::string(value);
}

void post(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Hands the verified package to the desktop's handler for its type, normally
// the software installer (the package is never run here); where that handler
// does not take packages, it opens the release's download page instead. Then
// starts the program again and quits.
void installAndRelaunch(const std::filesystem::path& package, const UpdateItem& item) {
    const QString opener = QStandardPaths::findExecutable("xdg-open");
    if (!opener.isEmpty()) {
        const bool handed = QProcess::startDetached(opener, {QString::fromStdString(package.string())});
        if (!handed && !item.infoURL.empty()) QProcess::startDetached(opener, {QString::fromStdString(item.infoURL)});
    }
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::quit();
}

Updater::Environment::UserDriverFactory& userDriverFactory() {
    static Updater::Environment::UserDriverFactory value;
    return value;
}

}  // namespace

struct Updater::Waiter {
    std::function<void()> relaunch;
    bool cancelled = false;
};

std::optional<std::string> Updater::builtInPublicKey() { return given(QUORVANE_UPDATE_PUBLIC_KEY); }

Updater::Environment Updater::Environment::standard() {
    Environment environment;
    environment.publicKey = builtInPublicKey();
    environment.controller.feedURL = QUORVANE_UPDATE_FEED_URL;
    environment.controller.publicKey = environment.publicKey.value_or("");
    environment.controller.currentBuild = diagnostics::BundleInfo::main().build.value_or("0");
    environment.controller.currentVersion = currentVersion();
    environment.controller.downloadFolder = platform::xdg::cacheHome() / "Quorvane" / "Updates";
    environment.controller.defaults = platform::Preferences::standard();
    environment.controller.install = installAndRelaunch;
    if (userDriverFactory()) environment.controller.userDriver = userDriverFactory()();
    return environment;
}

void Updater::Environment::setUserDriverFactory(UserDriverFactory factory) { userDriverFactory() = std::move(factory); }

Updater::Updater(bool start, std::function<bool()> isBusy, Environment environment) : isBusy_(std::move(isBusy)) {
    if (!start) return;
    if (!hasPublicKey(environment.publicKey)) {
        log().notice({"updates: off, no ", publicValue(std::string(publicKeyEntry)), " in this build"});
        return;
    }
    controller_ = std::make_unique<UpdateController>(std::move(environment.controller), *this);
    // Like an observation with its initial value: the flag is right from now on.
    controller_->onCanCheckForUpdatesChanged([this] { canCheckForUpdates_.set(controller_->canCheckForUpdates()); });
    canCheckForUpdates_.set(controller_->canCheckForUpdates());
    log().notice({"updates: feed ", publicValue(controller_->feedURL().value_or("none"))});
}

Updater::~Updater() = default;

bool Updater::automaticallyChecks() const {
    flags_.access();
    return controller_ && controller_->automaticallyChecks();
}

void Updater::setAutomaticallyChecks(bool value) {
    if (!controller_) return;
    controller_->setAutomaticallyChecks(value);
    flags_.didChange();
}

bool Updater::automaticallyDownloads() const {
    flags_.access();
    return controller_ && controller_->automaticallyDownloads();
}

void Updater::setAutomaticallyDownloads(bool value) {
    if (!controller_) return;
    controller_->setAutomaticallyDownloads(value);
    flags_.didChange();
}

void Updater::checkForUpdates() {
    if (controller_) controller_->checkForUpdates();
}

std::string Updater::currentVersion(const diagnostics::BundleInfo& bundle) {
    return bundle.shortVersion.value_or("?") + " (" + bundle.build.value_or("?") + ")";
}

bool Updater::hasPublicKey(const std::optional<std::string>& key) { return key.has_value() && !key->empty(); }

bool Updater::shouldPostponeRelaunch(const UpdateItem& item, std::function<void()> installAndRelaunch) {
    const bool busy = isBusy_();
    if (busy) {
        log().notice({"updates: ", publicValue(item.displayVersion), " waits for the recording / queue to finish"});
        relaunchWhenIdle(std::move(installAndRelaunch));
    }
    return busy;
}

void Updater::didAbortWithError(const UpdateError& error) {
    log().notice({"updates: check ended: ", publicValue(error)});
}

bool Updater::shouldHandleShowingScheduledUpdate(const UpdateItem&, bool immediateFocus) {
    return immediateFocus && !isBusy_();
}

void Updater::willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item) {
    if (handleShowingUpdate) return;
    log().notice({"updates: ", publicValue(item.displayVersion), " available (reminder)"});
    availableVersion_.set(item.displayVersion);
}

void Updater::didReceiveAttention(const UpdateItem&) { availableVersion_.set(std::nullopt); }

void Updater::willFinishUpdateSession() { availableVersion_.set(std::nullopt); }

void Updater::relaunchWhenIdle(std::function<void()> relaunch) {
    installsWhenIdle_.set(true);
    if (relaunchWaiter_) relaunchWaiter_->cancelled = true;
    relaunchWaiter_ = std::make_shared<Waiter>(Waiter{std::move(relaunch)});
    // A new turn of the event loop, like a task started on the main thread.
    post([self = std::weak_ptr<Updater*>(self_), waiter = relaunchWaiter_] { step(self, waiter); });
}

// One pass of the waiter: while the owner is busy, wait for the first change
// of anything the busy test read, then test again in a later turn (so work
// that ends while other work begins in the same turn still counts as busy).
void Updater::step(std::weak_ptr<Updater*> self, std::shared_ptr<Waiter> waiter) {
    if (waiter->cancelled) return;
    if (const auto updater = self.lock(); updater && (*updater)->isBusy_()) {
        withObservationTracking([&] { (*updater)->isBusy_(); },
                                [self, waiter] { post([self, waiter] { step(self, waiter); }); });
        return;
    }
    log().notice({"updates: work finished, relaunching to install"});
    waiter->relaunch();
}

}  // namespace quorvane::app
