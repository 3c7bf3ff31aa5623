#include "kestrune/shared/model_registry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "kestrune/shared/tests/recording_system_log.hpp"

namespace kestrune {
namespace {

// Every test starts without environment settings and ends with the registry's overrides cleared.
class ModelRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"REGISTRY_URL", "MODEL_REGISTRY_URL", "https_proxy", "http_proxy"}) unsetenv(name);
    }
    void TearDown() override {
        SetUp();
        ModelRegistry::setRepoOverrides({});
        ModelRegistry::setRevisionOverrides({});
    }
    testing::CapturedLog captured;
};

TEST_F(ModelRegistryTest, BaseUrlComesFromExplicitValueThenEnvironmentThenDefault) {
    EXPECT_EQ(ModelRegistry::baseURL(), ModelRegistry::defaultEndpoint);
    setenv("MODEL_REGISTRY_URL", "http://second.test", 1);
    EXPECT_EQ(ModelRegistry::baseURL(), "http://second.test");
    setenv("REGISTRY_URL", "", 1);
    EXPECT_EQ(ModelRegistry::baseURL(), "") << "a present but empty variable wins";
    setenv("REGISTRY_URL", "http://first.test/", 1);
    EXPECT_EQ(ModelRegistry::baseURL(), "http://first.test/");
    EXPECT_EQ(ModelRegistry::resolveModel("A/b", "f.bin", "main"), "http://first.test//A/b/resolve/main/f.bin");
}

// An explicit base URL stays for the rest of the process, so it is assigned in a child process,
// which leaves with _Exit: the parent's worker threads do not exist in it to be joined.
TEST_F(ModelRegistryTest, ExplicitBaseUrlOutranksTheEnvironment) {
    EXPECT_EXIT(
        {
            setenv("REGISTRY_URL", "http://env.test", 1);
            ModelRegistry::setBaseURL("http://explicit.test");
            const bool explicitWins = ModelRegistry::baseURL() == "http://explicit.test";
            std::_Exit(explicitWins ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ModelRegistryTest, BuildsEveryHubAddress) {
    setenv("REGISTRY_URL", "https://hub.test", 1);
    ModelRegistry::setRepoOverrides({{"A/b", "C/d"}});
    EXPECT_EQ(ModelRegistry::resolveModel("A/b", "folder/file.bin", "main"),
              "https://hub.test/C/d/resolve/main/folder/file.bin");
    EXPECT_EQ(ModelRegistry::apiModels("A/b", "tree/main/sub"), "https://hub.test/api/models/C/d/tree/main/sub");
    EXPECT_EQ(ModelRegistry::resolveDataset("A/b", "x.json", "v1"), "https://hub.test/datasets/A/b/resolve/v1/x.json");
    EXPECT_EQ(ModelRegistry::apiDatasets("A/b", "tree/main"), "https://hub.test/api/datasets/A/b/tree/main");
    EXPECT_EQ(ModelRegistry::resolveDatasetBase("A/b", "main"), "https://hub.test/datasets/A/b/resolve/main");
}

TEST_F(ModelRegistryTest, AddressThatIsNoUrlIsRefusedWithTheWholeText) {
    setenv("REGISTRY_URL", "not a url", 1);
    try {
        ModelRegistry::resolveModel("A/b", "f", "main");
        FAIL() << "no error";
    } catch (const ModelRegistry::Error& error) {
        EXPECT_STREQ(error.what(), "Invalid URL construction: not a url/A/b/resolve/main/f");
    }
    EXPECT_EQ(ModelRegistry::resolveDatasetBase("d", "main"), "not a url/datasets/d/resolve/main");
}

struct MapCase {
    const char* id;
    const char* mapped;
};

TEST_F(ModelRegistryTest, RepoOverridesMatchWholeLeadingSegmentsLongestFirst) {
    ModelRegistry::setRepoOverrides({{"A/b", "X/y"}, {"A/b/sub", "Z/w"}});
    const MapCase cases[] = {
        {"A/b", "X/y"}, {"A/b/other", "X/y/other"}, {"A/b/sub", "Z/w"}, {"A/b/sub/more", "Z/w/more"},
        {"A/bc", "A/bc"}, {"Q/b", "Q/b"}, {"A", "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelRegistry::mapRepoPath(c.id), c.mapped) << c.id;
}

TEST_F(ModelRegistryTest, RevisionOverrideCoversEverySubPath) {
    EXPECT_EQ(ModelRegistry::mapRevision("A/b", "main"), "main");
    ModelRegistry::setRevisionOverrides({{"A/b", "beta"}});
    EXPECT_EQ(ModelRegistry::mapRevision("A/b", "main"), "beta");
    EXPECT_EQ(ModelRegistry::mapRevision("A/b/sub", "main"), "beta");
    EXPECT_EQ(ModelRegistry::mapRevision("A/c", "main"), "main");
    EXPECT_EQ(ModelRegistry::mapRevision("A/bc", "main"), "main");
}

TEST_F(ModelRegistryTest, ProxiesNeedHostAndExplicitPort) {
    EXPECT_EQ(ModelRegistry::configureProxySettings(), std::nullopt);

    setenv("https_proxy", "http://secure.proxy:3128", 1);
    setenv("http_proxy", "http://user:secret@plain.proxy", 1);
    const auto settings = ModelRegistry::configureProxySettings();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->https, (ModelRegistry::Proxy{"secure.proxy", 3128}));
    EXPECT_EQ(settings->http, std::nullopt);
    EXPECT_EQ(captured.log().messages(),
              (std::vector<std::string>{"Configured HTTPS proxy: secure.proxy:3128",
                                        "Invalid HTTP proxy URL: http://***@plain.proxy"}));
    EXPECT_EQ(captured.log().entries()[1].type, SystemLog::Type::error);
}

TEST_F(ModelRegistryTest, ProxySchemeIsIgnoredAndGarbageIsRefused) {
    EXPECT_EQ(ModelRegistry::parseProxyURL("socks5://10.0.0.1:1080", "HTTP"), (ModelRegistry::Proxy{"10.0.0.1", 1080}));
    EXPECT_EQ(ModelRegistry::parseProxyURL("::::", "HTTP"), std::nullopt);
    EXPECT_EQ(ModelRegistry::parseProxyURL("http://host:99999", "HTTP"), std::nullopt);
}

}  // namespace
}  // namespace kestrune
