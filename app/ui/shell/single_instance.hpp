#pragma once

#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QFileSystemWatcher;
class QLocalServer;

namespace quorvane::ui {

// One running program per user. The first start takes a lock beside the socket
// (the kernel drops it when the process ends, however it ends) and listens at
// once; a later start finds the lock taken, asks the running one to reopen and
// ends. Only the lock's holder ever removes the socket. Main thread only.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // "$XDG_RUNTIME_DIR/quorvane.socket"; where that is unset (root on a
    // headless machine), "quorvane.socket" in "/tmp/quorvane-<uid>", made
    // 0700. None when that folder is not ours alone (another user made it,
    // or it is a link): then no single-instance check is made.
    static std::optional<std::filesystem::path> socketPath();

    // "<socket>.lock"
    static std::filesystem::path lockPath(const std::filesystem::path& socket);

    // True when a running program answered at `socket` and was asked to reopen.
    // Waits up to 3 s for one that holds the lock but does not listen yet.
    static bool reopenRunning(const std::filesystem::path& socket);

    // Takes the lock of `socket` and listens there (a stale socket left by a
    // crash is replaced): true. False when another process holds the lock, or
    // answers at the socket though its lock file was removed: that one runs, and
    // nothing here was touched. The holder makes a removed lock or socket again. A lock or socket that cannot be
    // made is logged and counts as taken by us (the program then runs unchecked).
    bool claim(const std::filesystem::path& socket);
    // Each later start calls it on the main thread; one that came before it was
    // set is handed over now.
    void setOnReopen(std::function<void()> onReopen);

    SingleInstance();
    ~SingleInstance() override;

private:
    bool listen(const std::filesystem::path& socket);
    // Watches the socket's folder for the lock file or the socket being removed.
    void keepClaim(const std::filesystem::path& socket);

    int lock_ = -1;
    std::unique_ptr<QLocalServer> server_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    std::function<void()> onReopen_;
    bool reopenPending_ = false;
};

}  // namespace quorvane::ui
