#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;

namespace quorvane::ui {

// One running program per user: the first start listens on a local socket;
// a later start finds it there, asks it to reopen and ends. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // "$XDG_RUNTIME_DIR/quorvane.socket"; where that is unset (root on a
    // headless machine), "quorvane.socket" in "/tmp/quorvane-<uid>", made
    // 0700. None when that folder is not ours alone (another user made it,
    // or it is a link): then no single-instance check is made.
    static std::optional<std::filesystem::path> socketPath();

    // True when a running program answered at `socket` and was asked to reopen.
    static bool reopenRunning(const std::filesystem::path& socket);

    // Listens at `socket` (a stale one left by a crash is replaced); each later
    // start calls `onReopen` on the main thread. False when it cannot listen.
    bool listen(const std::filesystem::path& socket, std::function<void()> onReopen);

    SingleInstance();
    ~SingleInstance() override;

private:
    std::unique_ptr<QLocalServer> server_;
    std::function<void()> onReopen_;
};

}  // namespace quorvane::ui
