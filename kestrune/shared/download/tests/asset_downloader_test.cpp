#include "kestrune/shared/download/asset_downloader.hpp"

#include <fstream>

#include "kestrune/shared/download/tests/hub_fixture.hpp"
#include "platform/base/file_io.hpp"

namespace kestrune {
namespace {

namespace fs = std::filesystem;

class AssetDownloads : public testing::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        hub.addFile("Ambrevo/voices", "voice.bin", "voice data");
    }
    AssetDownloader::Descriptor descriptor(bool skipIfExists, AssetDownloader::TransferMode mode) {
        return {"voice", hub.endpoint() + "/Ambrevo/voices/resolve/main/voice.bin", destination, skipIfExists,
                std::move(mode)};
    }
    fs::path destination = temp.path() / "a" / "b" / "c" / "voice.bin";
    AppLogger logger{"AssetTest"};
    Session session;
};

TEST_F(AssetDownloads, BothTransferModesReplaceTheDestination) {
    for (const auto& mode : {AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter),
                             AssetDownloader::TransferMode::file(AssetDownloader::defaultFileMover)}) {
        fs::create_directories(destination.parent_path());
        std::ofstream(destination) << "old";
        EXPECT_EQ(AssetDownloader::ensure(descriptor(false, mode), session, logger), destination);
        EXPECT_EQ(platform::readFile(destination), "voice data");
        fs::remove_all(temp.path() / "a");
    }
    const auto messages = captured.log().messages();
    EXPECT_EQ(messages.front(), "Downloading voice\u2026");
    EXPECT_EQ(messages[1], "Cached voice at " + destination.string());
}

TEST_F(AssetDownloads, PresentFileIsTakenAsIs) {
    fs::create_directories(destination.parent_path());
    std::ofstream{destination};
    EXPECT_EQ(AssetDownloader::ensure(descriptor(true, AssetDownloader::TransferMode::data(AssetDownloader::defaultDataWriter)),
                                      session, logger),
              destination);
    EXPECT_TRUE(hub.requests().empty());
    EXPECT_TRUE(captured.log().messages().empty());
}

TEST_F(AssetDownloads, FailingAnswersLeaveTheDestinationAlone) {
    struct Case {
        std::string url;
        const char* text;
    };
    for (const Case& c : {Case{hub.endpoint() + "/Ambrevo/voices/resolve/main/absent.bin",
                               "Unexpected response (status 404) while downloading voice"},
                          Case{"file:///etc/hostname", "Unexpected response (status -1) while downloading voice"}}) {
        auto d = descriptor(false, AssetDownloader::TransferMode::file(AssetDownloader::defaultFileMover));
        d.remoteURL = c.url;
        try {
            AssetDownloader::ensure(d, session, logger);
            ADD_FAILURE() << c.url;
        } catch (const AssetDownloader::Error& error) {
            EXPECT_STREQ(error.what(), c.text);
        }
        EXPECT_FALSE(fs::exists(destination));
    }
    hub.queueAnswer("/voice.bin", answer(304, ""));
    EXPECT_THROW(AssetDownloader::fetchData(hub.endpoint() + "/Ambrevo/voices/resolve/main/voice.bin", "voice", session,
                                            logger),
                 AssetDownloader::Error);
}

}  // namespace
}  // namespace kestrune
