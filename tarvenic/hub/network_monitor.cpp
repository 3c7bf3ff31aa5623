#include "tarvenic/hub/network_monitor.hpp"

#include "platform/base/locked_field.hpp"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

namespace tarvenic::hub {

namespace {

bool hasUsablePath() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool usable = false;
    for (ifaddrs* entry = list; entry != nullptr && !usable; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr) continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        usable = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                 !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return usable;
}

class NetlinkPathSource : public NetworkPathSource {
public:
    ~NetlinkPathSource() override { cancel(); }

    void start(Handler handler) override {
        std::lock_guard guard(lock_);
        handler_ = std::move(handler);
        if (thread_.joinable()) return;
        wake_ = eventfd(0, EFD_CLOEXEC);
        thread_ = std::thread([this] { run(); });
    }

    void cancel() override {
        {
            std::lock_guard guard(lock_);
            if (!thread_.joinable()) return;
            const std::uint64_t one = 1;
            if (write(wake_, &one, sizeof one) < 0) { /* the thread still ends at the next event */ }
        }
        thread_.join();
        close(wake_);
        std::lock_guard guard(lock_);
        thread_ = std::thread();
    }

private:
    void report() {
        const bool satisfied = hasUsablePath();
        Handler handler;
        {
            std::lock_guard guard(lock_);
            handler = handler_;
        }
        if (handler) handler(satisfied);
    }

    void run() {
        const int sock = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (sock >= 0) {
            sockaddr_nl address{};
            address.nl_family = AF_NETLINK;
            address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE |
                                RTMGRP_IPV6_ROUTE;
            if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                close(sock);
                report();
                return;
            }
        }
        report();
        if (sock < 0) return;
        char buffer[8192];
        for (;;) {
            pollfd fds[2] = {{sock, POLLIN, 0}, {wake_, POLLIN, 0}};
            if (poll(fds, 2, -1) < 0) continue;
            if (fds[1].revents != 0) break;
            if (fds[0].revents & POLLIN) {
                // Only the fact of a change matters; the new state is read afresh.
                while (recv(sock, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {}
                report();
            }
        }
        close(sock);
    }

    std::mutex lock_;
    Handler handler_;
    std::thread thread_;
    int wake_ = -1;
};

}  // namespace

std::unique_ptr<NetworkPathSource> makeSystemNetworkPathSource() { return std::make_unique<NetlinkPathSource>(); }

bool networkMonitorDisabled() {
    const char* disabled = std::getenv("CI_DISABLE_NETWORK_MONITOR");
    return disabled != nullptr && std::strcmp(disabled, "1") == 0;
}

bool NetworkStateActor::shouldUseOfflineMode() const {
    if (networkMonitorDisabled()) return false;
    std::lock_guard guard(lock_);
    return !isConnected_;
}

void NetworkStateActor::setConnected(bool connected) { platform::lockedStore(lock_, isConnected_, connected); }

NetworkMonitor& NetworkMonitor::shared() {
    // Never destroyed: at exit the last reference could otherwise drop inside a
    // report on the monitor's own thread, which cannot join itself.
    static const auto* const instance = new std::shared_ptr<NetworkMonitor>(make(makeSystemNetworkPathSource()));
    return **instance;
}

std::shared_ptr<NetworkMonitor> NetworkMonitor::make(std::unique_ptr<NetworkPathSource> source) {
    std::shared_ptr<NetworkMonitor> monitor(new NetworkMonitor(std::move(source)));
    monitor->startMonitoring();
    return monitor;
}

NetworkMonitor::~NetworkMonitor() {
    if (monitor_) monitor_->cancel();
}

void NetworkMonitor::startMonitoring() {
    // The handler must not keep the monitor alive; late reports are dropped.
    std::weak_ptr<NetworkMonitor> weak = weak_from_this();
    monitor_->start([weak](bool satisfied) {
        if (const auto monitor = weak.lock()) monitor->state_.setConnected(satisfied);
    });
}

}  // namespace tarvenic::hub
