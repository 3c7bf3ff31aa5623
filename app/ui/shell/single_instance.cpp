#include "app/ui/shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ >= 0) {
        int result = 0;
        do {
            result = ::flock(lock_, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            listen(socket);
            return true;
        }
        const int error = errno;
        ::close(lock_);
        lock_ = -1;
        if (error == EWOULDBLOCK) return false;
        app::appLog().error({"single instance: can't lock ", diagnostics::publicValue(lock.string()), ": ",
                             diagnostics::publicValue(std::string(std::strerror(error)))});
    } else {
        app::appLog().error({"single instance: can't open ", diagnostics::publicValue(lock.string()), ": ",
                             diagnostics::publicValue(std::string(std::strerror(errno)))});
    }
    // Without the lock only an answer tells a running program from a crashed one's socket.
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(socket.string()));
    if (probe.waitForConnected(answerTimeoutMs)) return false;
    listen(socket);
    return true;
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
    server_.reset();
    if (lock_ >= 0) ::close(lock_);
}

}  // namespace quorvane::ui
