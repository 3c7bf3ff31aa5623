#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/app/updater.hpp"
#include "app/test_support/updates/server_thread.hpp"

namespace quorvane::app::testing_support {

// An update feed over https on 127.0.0.1 with a certificate made for the test,
// offering one package (version 1.5, build 300) signed with an Ed25519 key
// made for the test. Counts the requests it answers. Needs a QCoreApplication
// (the certificate comes from the openssl tool).
class UpdateFeedServer {
public:
    // Keeps its key and certificate in `folder`. Throws std::runtime_error.
    explicit UpdateFeedServer(const std::filesystem::path& folder);
    ~UpdateFeedServer();
    UpdateFeedServer(const UpdateFeedServer&) = delete;
    UpdateFeedServer& operator=(const UpdateFeedServer&) = delete;

    std::string base() const { return "https://127.0.0.1:" + std::to_string(port_); }
    std::string feedURL() const { return base() + "/appcast.xml"; }
    std::filesystem::path certificateFile() const { return folder_ / "cert.pem"; }
    std::filesystem::path keyFile() const { return folder_ / "key.pem"; }
    // Base64, as the build setting carries it.
    std::string publicKey() const;

    std::string package() const;
    // Serves `bytes` as the package, signed (or left with the old signature).
    void setPackage(std::string bytes, bool sign = true);
    // Signs `bytes` instead of the package.
    void signWith(const std::string& bytes);
    void setSignature(std::string signature);
    // The feed announces this length instead of the package's own.
    void announceLength(std::size_t bytes);
    // Package requests send this many bytes and then hold until the server
    // goes (the client sees a transfer in flight).
    void holdPackageAfter(std::size_t bytes);
    // Feed requests wait for an answer until the server goes.
    void holdFeed();

    // Key, feed and trust for this server; the caller adds the rest.
    Updater::Environment environment(const std::filesystem::path& downloadFolder) const;

    std::atomic<int> feedRequests{0};
    std::atomic<int> packageRequests{0};

private:
    std::string feed() const;

    std::filesystem::path folder_;
    unsigned char publicKey_[32];
    unsigned char secretKey_[64];
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::string package_;
    std::optional<std::size_t> announcedLength_;
    std::string signature_;
    std::size_t holdAfter_ = 0;  // 0: no hold
    bool holdFeed_ = false;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = 0;
    std::unique_ptr<ServerThread> listener_;
};

}  // namespace quorvane::app::testing_support
