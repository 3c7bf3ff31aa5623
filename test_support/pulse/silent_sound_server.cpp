#include "test_support/pulse/silent_sound_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace test_support::pulse {

SilentSoundServer::SilentSoundServer() {
    char pattern[] = "/tmp/qv-silent-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    socket_ = folder_ / "native";
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_.c_str(), sizeof address.sun_path - 1);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("the silent server's socket could not be made");
    }
    if (const char* server = ::getenv("PULSE_SERVER")) previousServer_ = server;
    ::setenv("PULSE_SERVER", ("unix:" + socket_.string()).c_str(), 1);

    thread_ = std::thread([this] {
        std::vector<int> clients;
        for (;;) {
            std::vector<pollfd> waits = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            for (const int client : clients) waits.push_back({client, POLLIN, 0});
            if (::poll(waits.data(), waits.size(), -1) < 0) continue;
            if (waits[1].revents != 0) break;
            // Read to notice a hang-up; the bytes themselves are never answered.
            for (std::size_t i = 2; i < waits.size(); ++i) {
                if (waits[i].revents == 0) continue;
                char dropped[4096];
                if (::read(waits[i].fd, dropped, sizeof dropped) > 0) continue;
                ::close(waits[i].fd);
                std::erase(clients, waits[i].fd);
                ++hungUp_;
            }
            if (waits[0].revents & POLLIN) {
                const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client >= 0) {
                    clients.push_back(client);  // written to never
                    ++accepted_;
                }
            }
        }
        for (const int client : clients) ::close(client);
    });
}

SilentSoundServer::~SilentSoundServer() {
    const char stop = 1;
    [[maybe_unused]] const auto written = ::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
    if (previousServer_) {
        ::setenv("PULSE_SERVER", previousServer_->c_str(), 1);
    } else {
        ::unsetenv("PULSE_SERVER");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

}  // namespace test_support::pulse
