#pragma once

#include <QDBusConnection>

#include <memory>
#include <string>

namespace quorvane::app {

// Keeps the machine from sleeping or going idle while a recording runs: a
// blocking inhibitor lock of logind (org.freedesktop.login1 on the system bus),
// which lasts while its file descriptor is open. The token holds that
// descriptor and closes it when released.
struct LogindInhibitor {
    static constexpr const char* what = "sleep:idle";
    static constexpr const char* who = "Quorvane";

    // A null token when logind does not grant the lock; that is logged as one
    // notice line and the caller goes on without it.
    static std::shared_ptr<void> begin(const QDBusConnection& bus, const std::string& why);
};

}  // namespace quorvane::app
