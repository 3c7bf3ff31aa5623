#include "app/ui/shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "app/app/core_log.hpp"

namespace quorvane::ui {
namespace {

constexpr const char* socketName = "quorvane.socket";
constexpr QByteArrayView reopenMessage = "reopen\n";
constexpr int answerTimeoutMs = 3000;

// A folder only this user can enter, made when missing; false when the name
// is taken by something else (a link, a file, another user's folder).
bool privateFolder(const std::filesystem::path& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat facts {};
    if (::lstat(folder.c_str(), &facts) != 0) return false;
    return S_ISDIR(facts.st_mode) && facts.st_uid == ::getuid() && (facts.st_mode & 0077) == 0;
}

// True while `path` still names the file open at `descriptor` (a cleaner may have removed it).
bool stillNamed(int descriptor, const std::filesystem::path& path) {
    struct stat held {}, named {};
    if (::fstat(descriptor, &held) != 0 || ::stat(path.c_str(), &named) != 0) return false;
    return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// The lock file at `path`, locked: its descriptor; -1 with errno set when it can't be had.
// A file removed between opening and locking is opened again, so the lock taken is the
// one the name gives to the next start.
int lockedFile(const std::filesystem::path& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor < 0) return -1;
        int result = 0;
        do {
            result = ::flock(descriptor, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const int error = errno;
            ::close(descriptor);
            errno = error;
            return -1;
        }
        if (stillNamed(descriptor, path)) return descriptor;
        ::close(descriptor);
    }
    errno = EAGAIN;
    return -1;
}

// A program answers at `socket` (a crash's socket refuses at once).
bool answers(const std::filesystem::path& socket) {
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(socket.string()));
    return probe.waitForConnected(answerTimeoutMs);
}

}  // namespace

std::optional<std::filesystem::path> SingleInstance::socketPath() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime) / socketName;
    }
    const std::filesystem::path folder = "/tmp/quorvane-" + std::to_string(::getuid());
    if (!privateFolder(folder)) {
        app::appLog().error({"single instance: ", diagnostics::publicValue(folder.string()), " is not a private folder"});
        return std::nullopt;
    }
    return folder / socketName;
}

std::filesystem::path SingleInstance::lockPath(const std::filesystem::path& socket) {
    return std::filesystem::path(socket.string() + ".lock");
}

bool SingleInstance::reopenRunning(const std::filesystem::path& socket) {
    QLocalSocket client;
    // The holder of the lock listens right after taking it: a refused or missing
    // socket is retried until then.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerTimeoutMs);
    for (;;) {
        client.connectToServer(QString::fromStdString(socket.string()));
        if (client.waitForConnected(answerTimeoutMs)) break;
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    client.write(reopenMessage.data(), reopenMessage.size());
    if (!client.waitForBytesWritten(answerTimeoutMs)) return false;
    // The first program answers once it has handled the request.
    client.waitForReadyRead(answerTimeoutMs);
    return true;
}

bool SingleInstance::claim(const std::filesystem::path& socket) {
    const auto lock = lockPath(socket);
    lock_ = lockedFile(lock);
    if (lock_ >= 0) {
        // A running program whose lock file was removed (a tmp cleaner, a test) still answers
        // at its socket: it runs, and its socket is not taken from it.
        if (answers(socket)) {
            ::close(lock_);
            lock_ = -1;
            return false;
        }
        listen(socket);
        keepClaim(socket);
        return true;
    }
    const int error = errno;
    if (error == EWOULDBLOCK) return false;
    app::appLog().error({"single instance: can't lock ", diagnostics::publicValue(lock.string()), ": ",
                         diagnostics::publicValue(std::string(std::strerror(error)))});
    // Without the lock only an answer tells a running program from a crashed one's socket.
    if (answers(socket)) return false;
    listen(socket);
    return true;
}

void SingleInstance::keepClaim(const std::filesystem::path& socket) {
    watcher_ = std::make_unique<QFileSystemWatcher>();
    watcher_->addPath(QString::fromStdString(socket.parent_path().string()));
    connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, this, [this, socket] {
        // The lock file or the socket removed while we run: both are made again, so a
        // later start still finds us.
        const auto lock = lockPath(socket);
        if (lock_ >= 0 && !stillNamed(lock_, lock)) {
            if (const int renewed = lockedFile(lock); renewed >= 0) {
                ::close(std::exchange(lock_, renewed));
            } else if (errno == EWOULDBLOCK) {
                return;  // another start holds the new one
            }
        }
        std::error_code missing;
        if (server_ && !std::filesystem::exists(std::filesystem::symlink_status(socket, missing)) && !answers(socket)) {
            server_->close();
            listen(socket);
        }
    });
}

void SingleInstance::setOnReopen(std::function<void()> onReopen) {
    onReopen_ = std::move(onReopen);
    if (std::exchange(reopenPending_, false) && onReopen_) onReopen_();
}

bool SingleInstance::listen(const std::filesystem::path& socket) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(socket.string());
    if (!server_->listen(name)) {
        // Nobody holds the lock or answered there, so the socket is a crashed run's.
        QLocalServer::removeServer(name);
        if (!server_->listen(name)) {
            app::appLog().error(
                {"single instance: can't listen: ", diagnostics::publicValue(server_->errorString().toStdString())});
            server_.reset();
            return false;
        }
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->readAll().contains("reopen")) return;
                if (onReopen_) {
                    onReopen_();
                } else {
                    reopenPending_ = true;
                }
                client->write("ok\n");
                client->flush();
            });
        }
    });
    return true;
}

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
    watcher_.reset();
    server_.reset();
    if (lock_ >= 0) ::close(lock_);
}

}  // namespace quorvane::ui
