#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "app/app/update_item.hpp"
#include "app/app/update_transfer.hpp"
#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"
#include "test_support/qt/event_loop.hpp"
#include "app/test_support/updates/server_thread.hpp"
#include "app/test_support/updates/update_feed_server.hpp"

namespace quorvane::app {
namespace {

namespace fs = std::filesystem;

// An https server on 127.0.0.1 with the feed server's certificate, answering
// each path with a body whose stated length may differ from what it sends.
class LengthServer {
public:
    explicit LengthServer(const testing_support::UpdateFeedServer& trust)
        : server_(trust.certificateFile().c_str(), trust.keyFile().c_str()) {
        // States 3 GiB and would send them, 64 KiB at a time.
        server_.Get("/huge", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                std::size_t{3} << 30, "application/octet-stream",
                [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                    sent += 65536;
                    return sink.write(std::string(65536, 'x').data(), 65536);
                });
        });
        server_.Get("/bytes-5000", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(5000, 'x'), "application/octet-stream");
        });
        // No stated length: the bytes keep coming until the client stops reading.
        server_.Get("/endless", [this](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                sent += 4096;
                return sink.write(std::string(4096, 'x').data(), 4096);
            });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        listener_ = std::make_unique<testing_support::ServerThread>(server_);
    }
    std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

    std::atomic<std::size_t> sent{0};

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::unique_ptr<testing_support::ServerThread> listener_;
};

class UpdateTransferTest : public testing::Test {
protected:
    void SetUp() override {
        test_support::qt::ensureApplication();
        trust = std::make_unique<testing_support::UpdateFeedServer>(folder.path());
        server = std::make_unique<LengthServer>(*trust);
        transfer.certificateAuthorities = trust->certificateFile().string();
    }

    platform::TemporaryFolder folder;
    std::unique_ptr<testing_support::UpdateFeedServer> trust;
    std::unique_ptr<LengthServer> server;
    UpdateTransfer transfer;
    fs::path package = folder.path() / "package.deb";
};

TEST_F(UpdateTransferTest, ADownloadWithinItsLengthsIsWrittenWhole) {
    transfer.download(server->url("/bytes-5000"), package, {}, {}, 5000);
    EXPECT_EQ(platform::readFile(package), std::string(5000, 'x'));
    transfer.maximumDownload = 5000;
    transfer.download(server->url("/bytes-5000"), package);
    EXPECT_EQ(fs::file_size(package), 5000u);
}

// A feed or a server may announce any length: the download stops at what the
// feed announced and at the maximum, and leaves no file.
TEST_F(UpdateTransferTest, ADownloadBeyondItsAnnouncedOrLargestLengthIsRefused) {
    struct Case {
        const char* name;
        const char* path;
        std::uint64_t maximum;
        std::uint64_t announced;
        std::string reason;
    };
    const Case cases[] = {
        {"the server states 3 GiB", "/huge", std::uint64_t{2} << 30, 0,
         "the server announces 3221225472 bytes, more than the 2147483648 allowed"},
        {"the server sends more than the feed announced", "/bytes-5000", std::uint64_t{2} << 30, 1000,
         "the server announces 5000 bytes, more than the 1000 allowed"},
        {"the feed announces more than the maximum", "/bytes-5000", 4000, 5000,
         "the feed announces 5000 bytes, more than the 4000 allowed"},
        {"bytes without a stated length pass the maximum", "/endless", 100'000, 0, "more than 100000 bytes arrived"},
        {"bytes without a stated length pass the feed's length", "/endless", std::uint64_t{2} << 30, 10'000,
         "more than 10000 bytes arrived"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        transfer.maximumDownload = c.maximum;
        const std::string url = server->url(c.path);
        try {
            transfer.download(url, package, {}, {}, c.announced);
            ADD_FAILURE() << "downloaded";
        } catch (const UpdateError& error) {
            EXPECT_EQ(std::string(error.what()), "couldn't download " + url + ": " + c.reason);
        }
        EXPECT_FALSE(fs::exists(package));
    }
    EXPECT_LT(server->sent.load(), std::size_t{64} << 20) << "the client stopped reading early";
}

TEST_F(UpdateTransferTest, AFetchStopsAtItsLimit) {
    const std::string url = server->url("/endless");
    try {
        transfer.fetch(url, 50'000);
        ADD_FAILURE() << "fetched";
    } catch (const UpdateError& error) {
        EXPECT_EQ(std::string(error.what()), "couldn't download " + url + ": more than 50000 bytes arrived");
    }
}

}  // namespace
}  // namespace quorvane::app
