// Follows whether the machine has a usable network path, so snapshots can go offline.
//
// One process-wide monitor (`NetworkMonitor::shared()`); tests build their own with a
// scripted `NetworkPathSource`. "CI_DISABLE_NETWORK_MONITOR=1" keeps every answer online,
// which a loopback-only test machine needs.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

namespace tarvenic::hub {

// Whether "CI_DISABLE_NETWORK_MONITOR" is exactly "1".
bool networkMonitorDisabled();

// Delivers reports (true = a usable path) one at a time, on one thread of its own.
class NetworkPathSource {
public:
    using Handler = std::function<void(bool satisfied)>;
    virtual ~NetworkPathSource() = default;
    // Installs the handler (replacing the earlier one) and starts reporting; a
    // second start keeps the one stream of reports.
    virtual void start(Handler handler) = 0;
    virtual void cancel() = 0;
};

// The kernel's view: a non-loopback interface that is up and has an address,
// re-checked on every netlink link, address or route change.
std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource();

class NetworkStateActor {
public:
    // False when "CI_DISABLE_NETWORK_MONITOR" is exactly "1"; otherwise whether the
    // last report said the path is unusable. Online until the first report.
    bool shouldUseOfflineMode() const;
    void setConnected(bool connected);

private:
    mutable std::mutex lock_;
    bool isConnected_ = true;
};

class NetworkMonitor : public std::enable_shared_from_this<NetworkMonitor> {
public:
    static NetworkMonitor& shared();
    static std::shared_ptr<NetworkMonitor> make(std::unique_ptr<NetworkPathSource> source);
    ~NetworkMonitor();

    void startMonitoring();
    NetworkStateActor& state() { return state_; }

private:
    explicit NetworkMonitor(std::unique_ptr<NetworkPathSource> source) : monitor_(std::move(source)) {}

    std::unique_ptr<NetworkPathSource> monitor_;
    NetworkStateActor state_;
};

}  // namespace tarvenic::hub
