#include "app/ui/shell/single_instance.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <QLocalServer>
#include <QLocalSocket>

#include <cstdlib>
#include <string>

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

bool SingleInstance::reopenRunning(const std::filesystem::path& socket) {
    QLocalSocket client;
    client.connectToServer(QString::fromStdString(socket.string()));
    if (!client.waitForConnected(answerTimeoutMs)) return false;
    client.write(reopenMessage.data(), reopenMessage.size());
    if (!client.waitForBytesWritten(answerTimeoutMs)) return false;
    // The first program answers once it has handled the request.
    client.waitForReadyRead(answerTimeoutMs);
    return true;
}

bool SingleInstance::listen(const std::filesystem::path& socket, std::function<void()> onReopen) {
    onReopen_ = std::move(onReopen);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = QString::fromStdString(socket.string());
    if (!server_->listen(name)) {
        // Nobody answered there (checked before), so the socket is a crashed run's.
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
                if (onReopen_) onReopen_();
                client->write("ok\n");
                client->flush();
            });
        }
    });
    return true;
}

SingleInstance::SingleInstance() = default;
SingleInstance::~SingleInstance() = default;

}  // namespace quorvane::ui
