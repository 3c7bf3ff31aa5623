#include "app/app/updater.hpp"

#include <QCoreApplication>
#include <QMetaObject>
#include <QProcess>

#include "app/app/core_log.hpp"
#include "app/diagnostics/file_browser.hpp"
#include "platform/base/xdg_folders.hpp"

namespace quorvane::app {
namespace {

using diagnostics::publicValue;

std::optional<std::string> given(const char* value) {
    if (value == nullptr || value[0] == '\0') return std::nullopt;
    return std::string(value);
}

void post(std::function<void()> work) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

void relaunch() {
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::quit();
}

// Hands the verified package to the desktop's handler for its type, normally
// the software installer (the package is never run here); where that handler
// does not take packages, it opens the release's download page instead. Once
// xdg-open has handed it on, starts the program again and quits; when nothing
// took it, it stays.
void installAndRelaunch(const std::filesystem::path& package, const UpdateItem& item) {
    const auto notInstalled = [version = item.displayVersion](const std::string& why) {
        updatesLog().error({"updates: ", publicValue(version), " not installed: ", diagnostics::privateValue(why)});
    };
    const auto openPage = [item, notInstalled](const std::string& why) {
        if (item.infoURL.empty()) return notInstalled(why);
        if (!diagnostics::openWithDesktop(item.infoURL, notInstalled, relaunch)) {
            notInstalled(std::string(diagnostics::noOpenerText));
        }
    };
    if (!diagnostics::openWithDesktop(package.string(), openPage, relaunch)) {
        openPage(std::string(diagnostics::noOpenerText));
    }
}

Updater::Environment::UserDriverFactory& userDriverFactory() {
    static Updater::Environment::UserDriverFactory value;
    return value;
}

}  // namespace

struct Updater::Waiter {
    std::function<void()> relaunch;
    bool cancelled = false;
    bool stepPosted = false;  // a test is already due in a later turn
};

std::optional<std::string> Updater::builtInPublicKey() { return given(QUORVANE_UPDATE_PUBLIC_KEY); }

Updater::Environment Updater::Environment::standard(std::shared_ptr<platform::Preferences> defaults) {
    Environment environment;
    environment.publicKey = builtInPublicKey();
    environment.controller.feedURL = QUORVANE_UPDATE_FEED_URL;
    environment.controller.publicKey = environment.publicKey.value_or("");
    environment.controller.currentBuild = diagnostics::BundleInfo::main().build.value_or("0");
    environment.controller.currentVersion = currentVersion();
    environment.controller.downloadFolder = platform::xdg::cacheHome() / "Quorvane" / "Updates";
    environment.controller.defaults = std::move(defaults);
    environment.controller.install = installAndRelaunch;
    if (userDriverFactory()) environment.controller.userDriver = userDriverFactory()();
    return environment;
}

void Updater::Environment::setUserDriverFactory(UserDriverFactory factory) { userDriverFactory() = std::move(factory); }

Updater::Updater(bool start, std::function<bool()> isBusy, Environment environment, QObject* parent)
    : QObject(parent), hasPublicKey_(hasPublicKey(environment.publicKey)), isBusy_(std::move(isBusy)) {
    if (!start) return;
    if (!hasPublicKey_) {
        updatesLog().notice({"updates: off, no ", publicValue(std::string(publicKeyEntry)), " in this build"});
        return;
    }
    controller_ = std::make_unique<UpdateController>(std::move(environment.controller), *this);
    // Like an observation with its initial value: the flag is right from now on.
    controller_->onCanCheckForUpdatesChanged([this] { setCanCheckForUpdates(controller_->canCheckForUpdates()); });
    setCanCheckForUpdates(controller_->canCheckForUpdates());
    updatesLog().notice({"updates: feed ", publicValue(controller_->feedURL().value_or("none"))});
}

Updater::~Updater() {
    if (relaunchWaiter_ && !relaunchWaiter_->stepPosted) {
        post([self = std::weak_ptr<Updater*>(self_), waiter = relaunchWaiter_] { step(self, waiter); });
    }
}

bool Updater::automaticallyChecks() const { return controller_ && controller_->automaticallyChecks(); }

void Updater::setAutomaticallyChecks(bool value) {
    if (!controller_ || controller_->automaticallyChecks() == value) return;
    controller_->setAutomaticallyChecks(value);
    emit automaticallyChecksChanged();
}

bool Updater::automaticallyDownloads() const { return controller_ && controller_->automaticallyDownloads(); }

void Updater::setAutomaticallyDownloads(bool value) {
    if (!controller_ || controller_->automaticallyDownloads() == value) return;
    controller_->setAutomaticallyDownloads(value);
    emit automaticallyDownloadsChanged();
}

void Updater::setAvailableVersion(std::optional<std::string> version) {
    if (version == availableVersion_) return;
    availableVersion_ = std::move(version);
    emit availableVersionChanged();
}

void Updater::setInstallsWhenIdle(bool value) {
    if (value == installsWhenIdle_) return;
    installsWhenIdle_ = value;
    emit installsWhenIdleChanged();
}

void Updater::setCanCheckForUpdates(bool value) {
    if (value == canCheckForUpdates_) return;
    canCheckForUpdates_ = value;
    emit canCheckForUpdatesChanged();
}

void Updater::checkForUpdates() {
    if (controller_) controller_->checkForUpdates();
}

std::string Updater::currentVersion(const diagnostics::BundleInfo& bundle) {
    std::string made;  // what the build is: its number, the commit it was built from
    if (bundle.build) made = *bundle.build;
    if (bundle.commit) made += (made.empty() ? "commit " : ", commit ") + *bundle.commit;
    std::string text = bundle.shortVersion.value_or("");
    if (!made.empty()) text += (text.empty() ? "(" : " (") + made + ")";
    return text;
}

bool Updater::hasPublicKey(const std::optional<std::string>& key) { return key.has_value() && !key->empty(); }

bool Updater::shouldPostponeRelaunch(const UpdateItem& item, std::function<void()> installAndRelaunch) {
    const bool busy = isBusy_();
    if (busy) {
        updatesLog().notice({"updates: ", publicValue(item.displayVersion), " waits for the recording / queue to finish"});
        relaunchWhenIdle(std::move(installAndRelaunch));
    }
    return busy;
}

void Updater::didAbortWithError(const UpdateError& error) {
    updatesLog().notice({"updates: check ended: ", publicValue(error)});
}

bool Updater::shouldHandleShowingScheduledUpdate(const UpdateItem&, bool immediateFocus) {
    return immediateFocus && !isBusy_();
}

void Updater::willHandleShowingUpdate(bool handleShowingUpdate, const UpdateItem& item) {
    if (handleShowingUpdate) return;
    updatesLog().notice({"updates: ", publicValue(item.displayVersion), " available (reminder)"});
    setAvailableVersion(item.displayVersion);
}

void Updater::didReceiveAttention(const UpdateItem&) { setAvailableVersion(std::nullopt); }

void Updater::willFinishUpdateSession() { setAvailableVersion(std::nullopt); }

void Updater::relaunchWhenIdle(std::function<void()> relaunch) {
    setInstallsWhenIdle(true);
    if (relaunchWaiter_) relaunchWaiter_->cancelled = true;
    relaunchWaiter_ = std::make_shared<Waiter>(Waiter{std::move(relaunch)});
    // A new turn of the event loop, like a task started on the main thread.
    busyMayHaveChanged();
}

void Updater::busyMayHaveChanged() {
    const auto waiter = relaunchWaiter_;
    if (!waiter || waiter->cancelled || waiter->stepPosted) return;
    waiter->stepPosted = true;
    post([self = std::weak_ptr<Updater*>(self_), waiter] { step(self, waiter); });
}

// One pass of the waiter: while the owner is busy, wait for the next
// busyMayHaveChanged(); once it is not (or the owner is gone), relaunch.
void Updater::step(std::weak_ptr<Updater*> self, std::shared_ptr<Waiter> waiter) {
    waiter->stepPosted = false;
    if (waiter->cancelled) return;
    const auto updater = self.lock();
    if (updater && (*updater)->isBusy_()) return;
    waiter->cancelled = true;  // runs once
    if (updater && (*updater)->relaunchWaiter_ == waiter) (*updater)->relaunchWaiter_.reset();
    updatesLog().notice({"updates: work finished, relaunching to install"});
    waiter->relaunch();
}

}  // namespace quorvane::app
