#include "app/test_support/updates/update_feed_server.hpp"

#include <sodium.h>

#include <QProcess>
#include <stdexcept>

#include "platform/base/base64.hpp"
#include "platform/base/locked_field.hpp"

namespace quorvane::app::testing_support {

namespace fs = std::filesystem;

UpdateFeedServer::UpdateFeedServer(const fs::path& folder) : folder_(folder) {
    static_assert(sizeof publicKey_ == crypto_sign_PUBLICKEYBYTES && sizeof secretKey_ == crypto_sign_SECRETKEYBYTES);
    if (sodium_init() < 0) throw std::runtime_error("libsodium did not start");
    crypto_sign_keypair(publicKey_, secretKey_);
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout",
                              QString::fromStdString(keyFile().string()), "-out",
                              QString::fromStdString(certificateFile().string())});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        throw std::runtime_error("openssl made no certificate: " + openssl.readAllStandardError().toStdString());
    }
    setPackage("a package of version 1.5");

    server_ = std::make_unique<httplib::SSLServer>(certificateFile().c_str(), keyFile().c_str());
    server_->Get("/appcast.xml", [this](const httplib::Request&, httplib::Response& response) {
        ++feedRequests;
        {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return !holdFeed_ || stopping_; });
        }
        response.set_content(feed(), "application/rss+xml");
    });
    server_->Get("/q-1.5.deb", [this](const httplib::Request&, httplib::Response& response) {
        ++packageRequests;
        const std::string bytes = package();
        const std::size_t holdAfter = [this] {
            const std::lock_guard lock(mutex_);
            return holdAfter_;
        }();
        if (holdAfter == 0) {
            response.set_content(bytes, "application/octet-stream");
            return;
        }
        response.set_content_provider(
            bytes.size(), "application/octet-stream",
            [this, bytes, holdAfter](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset == 0) return sink.write(bytes.data(), std::min(holdAfter, bytes.size()));
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return stopping_; });
                return false;
            });
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the feed server found no port");
    listener_ = std::make_unique<ServerThread>(*server_);
}

UpdateFeedServer::~UpdateFeedServer() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    listener_.reset();
}

std::string UpdateFeedServer::publicKey() const {
    return platform::base64Encode(std::string(reinterpret_cast<const char*>(publicKey_), sizeof publicKey_));
}

std::string UpdateFeedServer::package() const {
    const std::lock_guard lock(mutex_);
    return package_;
}

void UpdateFeedServer::setPackage(std::string bytes, bool sign) {
    if (sign) signWith(bytes);
    const std::lock_guard lock(mutex_);
    package_ = std::move(bytes);
}

void UpdateFeedServer::signWith(const std::string& bytes) {
    unsigned char value[crypto_sign_BYTES];
    crypto_sign_detached(value, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                         secretKey_);
    setSignature(platform::base64Encode(std::string(reinterpret_cast<char*>(value), sizeof value)));
}

void UpdateFeedServer::setSignature(std::string signature) {
    platform::lockedStore(mutex_, signature_, std::move(signature));
}

void UpdateFeedServer::announceLength(std::size_t bytes) { platform::lockedStore(mutex_, announcedLength_, bytes); }

void UpdateFeedServer::holdPackageAfter(std::size_t bytes) { platform::lockedStore(mutex_, holdAfter_, bytes); }

void UpdateFeedServer::holdFeed() {
    const std::lock_guard lock(mutex_);
    holdFeed_ = true;
}

std::string UpdateFeedServer::feed() const {
    const std::lock_guard lock(mutex_);
    return R"(<?xml version="1.0"?><rss version="2.0" xmlns:qvn="https://quorvane.app/xml/updates"><channel>)"
           R"(<item><title>1.5</title><enclosure url=")" +
           base() + R"(/q-1.5.deb" length=")" + std::to_string(announcedLength_.value_or(package_.size())) +
           R"(" qvn:version="300" qvn:shortVersionString="1.5" qvn:signature=")" + signature_ +
           R"("/></item></channel></rss>)";
}

Updater::Environment UpdateFeedServer::environment(const fs::path& downloadFolder) const {
    Updater::Environment value;
    value.publicKey = publicKey();
    auto& controller = value.controller;
    controller.feedURL = feedURL();
    controller.publicKey = publicKey();
    controller.currentBuild = "212";
    controller.currentVersion = "1.4 (212)";
    controller.downloadFolder = downloadFolder;
    controller.transfer.certificateAuthorities = certificateFile().string();
    return value;
}

}  // namespace quorvane::app::testing_support
