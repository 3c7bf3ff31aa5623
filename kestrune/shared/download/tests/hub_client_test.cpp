#include "kestrune/shared/download/hub_client.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "kestrune/shared/download_types.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/tests/recording_system_log.hpp"
#include "test_support/hub/fake_model_hub.hpp"

namespace kestrune {
namespace {

HttpResponse withHeader(const std::string& name, const std::string& value) {
    HttpResponse response;
    response.headers.add(name, value);
    return response;
}

struct LinkCase {
    const char* header;
    std::optional<std::string> next;
};
class NextPage : public ::testing::TestWithParam<LinkCase> {};
TEST_P(NextPage, FollowsOnlyTheFirstNextRelation) {
    EXPECT_EQ(HubClient::nextPageURL(withHeader("link", GetParam().header)), GetParam().next) << GetParam().header;
}
INSTANTIATE_TEST_SUITE_P(
    Headers, NextPage,
    ::testing::Values(LinkCase{"<https://h/p?c=2>; rel=\"next\"", "https://h/p?c=2"},
                      LinkCase{"<https://h/p1>; rel=\"prev\", <https://h/p3>; rel=\"next\"", "https://h/p3"},
                      LinkCase{"<https://h/Page>; REL=NEXT", "https://h/Page"},
                      LinkCase{"<https://h/two>; rel=\"prev next\"", "https://h/two"},
                      LinkCase{"<https://h/after>; title=\"x\"; rel=next", "https://h/after"},
                      LinkCase{"<https://h/p1>; rel=\"prev\"", std::nullopt},
                      LinkCase{"<https://h/p1; rel=\"next\"", std::nullopt},
                      LinkCase{"<not a url>; rel=\"next\"", std::nullopt}));

TEST(NextPage, NoLinkHeaderEndsPagination) { EXPECT_EQ(HubClient::nextPageURL(HttpResponse{}), std::nullopt); }

struct HtmlCase {
    std::string body;
    bool html;
};
class HtmlDetection : public ::testing::TestWithParam<HtmlCase> {};
TEST_P(HtmlDetection, RecognisesDocumentsNotJson) {
    EXPECT_EQ(HubClient::looksLikeHTML(GetParam().body), GetParam().html) << GetParam().body;
}
INSTANTIATE_TEST_SUITE_P(Bodies, HtmlDetection,
                         ::testing::Values(HtmlCase{"  \n<!DOCTYPE HTML><html></html>", true},
                                           HtmlCase{"<?xml version=\"1.0\"?><e/>", true},
                                           HtmlCase{"<html><body>busy</body></html>", true},
                                           HtmlCase{"[]", false}, HtmlCase{"{}", false}, HtmlCase{"", false}));

TEST(ValidateJson, ThrowsWithTheTrimmedPageAsSnippet) {
    try {
        HubClient::validateJSONResponse("\n  <html>slow down</html>", "Encoder.mlmodelc");
        FAIL() << "markup accepted";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.kind(), DownloadError::Kind::htmlErrorResponse);
        EXPECT_STREQ(error.what(),
                     "Model hub returned HTML instead of JSON for Encoder.mlmodelc (rate limit or server issue): "
                     "<html>slow down</html>");
    }
}

TEST(ValidateJson, SnippetHoldsOneHundredCharactersNotBytes) {
    std::string body = "<p>";
    for (int i = 0; i < 200; ++i) body += "\xC3\xA9";  // é, two bytes each; 403 bytes in all
    try {
        HubClient::validateJSONResponse(body, "");
        FAIL() << "markup accepted";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.snippet(), "<p>" + body.substr(3, 97 * 2));
    }
}

TEST(ValidateJson, AcceptsJsonAndNonTextThatIsNotMarkup) {
    EXPECT_NO_THROW(HubClient::validateJSONResponse("[{\"type\":\"file\"}]", ""));
    EXPECT_NO_THROW(HubClient::validateJSONResponse(std::string("\xff\xfe\x00\x01", 4), ""));
}

struct RetryCase {
    const char* value;
    std::optional<double> seconds;
};
class RetryHint : public ::testing::TestWithParam<RetryCase> {};
TEST_P(RetryHint, ReadsSecondsOrAnHttpDate) {
    // Wed, 21 Oct 2015 07:28:00 GMT is 1445412480.
    EXPECT_EQ(HubClient::retryAfter(withHeader("Retry-After", GetParam().value), 1445412480 - 90), GetParam().seconds)
        << GetParam().value;
}
INSTANTIATE_TEST_SUITE_P(Values, RetryHint,
                         ::testing::Values(RetryCase{"120", 120.0}, RetryCase{"-5", 0.0}, RetryCase{"1.5", 1.5},
                                           RetryCase{" 120", std::nullopt}, RetryCase{"soon", std::nullopt},
                                           RetryCase{"Wed, 21 Oct 2015 07:28:00 GMT", 90.0},
                                           RetryCase{"Wed, 21 Oct 2015 07:26:00 GMT", 0.0}));

class Token : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        for (const char* name : {"HUB_TOKEN", "MODEL_HUB_TOKEN", "MODELHUB_API_TOKEN", "REGISTRY_URL"}) unsetenv(name);
    }
};

TEST_F(Token, FirstPresentVariableWinsEvenWhenEmpty) {
    EXPECT_EQ(HubClient::hubAccessToken(), std::nullopt);
    setenv("MODELHUB_API_TOKEN", "third", 1);
    EXPECT_EQ(HubClient::hubAccessToken(), "third");
    setenv("MODEL_HUB_TOKEN", "second", 1);
    setenv("HUB_TOKEN", "", 1);
    EXPECT_EQ(HubClient::hubAccessToken(), "");
}

// The token is sent as is, except that a control character (which would split the header line)
// makes it no token, with one warning that never shows the value.
TEST_F(Token, ValueWithAControlCharacterIsNoToken) {
    testing::CapturedLog captured;
    setenv("REGISTRY_URL", "http://127.0.0.1:8000", 1);
    setenv("MODEL_HUB_TOKEN", "second", 1);
    for (const char* bad : {"secret\r\nX-Injected: yes", "secret\n", "sec\tret", "secret\x7f"}) {
        setenv("HUB_TOKEN", bad, 1);
        EXPECT_EQ(HubClient::hubAccessToken(), std::nullopt) << bad;
        HttpRequest request;
        request.url = "http://127.0.0.1:8000/api/x";
        HubClient::authorize(request);
        EXPECT_TRUE(request.headers.fields().empty()) << bad;
    }
    setenv("HUB_TOKEN", " spaced ", 1);
    EXPECT_EQ(HubClient::hubAccessToken(), " spaced ") << "blanks are kept, as before";
    const auto messages = captured.log().messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(),
                         "Ignoring the access token in HUB_TOKEN: it holds a control character"),
              4);
    for (const auto& message : messages) EXPECT_EQ(message.find("secret"), std::string::npos) << message;
}

TEST_F(Token, TravelsOnlyToTheConfiguredHubOverASafeChannel) {
    setenv("HUB_TOKEN", "secret", 1);
    struct Case {
        const char* hub;
        const char* url;
        bool carries;
    };
    for (const Case& c : {Case{"http://127.0.0.1:8000", "http://127.0.0.1:8000/api/x", true},
                          Case{"http://127.0.0.1:8000", "http://127.0.0.1:8001/api/x", false},
                          Case{"http://127.0.0.1:8000", "http://elsewhere.test:8000/api/x", false},
                          Case{"https://hub.test", "https://hub.test/a/resolve/main/f", true},
                          Case{"http://hub.test", "http://hub.test/a/resolve/main/f", false}}) {
        setenv("REGISTRY_URL", c.hub, 1);
        HttpRequest request;
        request.url = c.url;
        HubClient::authorize(request);
        EXPECT_EQ(request.headers.value("Authorization"),
                  c.carries ? std::optional<std::string>("Bearer secret") : std::nullopt)
            << c.hub << " -> " << c.url;
    }
}

// The proxy variables go through the registry's rules and libcurl is told the outcome: a proxy
// the rules refuse (no port) is not used behind their back, an accepted one is.
TEST(SessionProxy, FollowsTheRegistryRulesNotLibcurlsOwnReading) {
    const char* names[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy", "no_proxy", "NO_PROXY"};
    for (const char* name : names) unsetenv(name);
    test_support::FakeModelHub hub;
    hub.addFile("owner/name", "config.json", "{}");
    HttpRequest request;
    request.url = hub.endpoint() + "/owner/name/resolve/main/config.json";
    const auto sessionFromEnvironment = [] { return Session(SessionConfiguration{ModelRegistry::configureProxySettings()}); };

    setenv("http_proxy", "http://127.0.0.1", 1);  // no port: refused by the rules
    EXPECT_EQ(sessionFromEnvironment().perform(request).status, 200);

    setenv("http_proxy", "http://127.0.0.1:1", 1);  // accepted, and nothing listens there
    EXPECT_THROW(sessionFromEnvironment().perform(request), DomainError);

    unsetenv("http_proxy");
    setenv("https_proxy", "http://127.0.0.1:1", 1);  // for https only
    EXPECT_EQ(sessionFromEnvironment().perform(request).status, 200);
    setenv("ALL_PROXY", "http://127.0.0.1:1", 1);  // not one of ours: never used
    EXPECT_EQ(sessionFromEnvironment().perform(request).status, 200);
    for (const char* name : names) unsetenv(name);
}

TEST(OfflineSwitch, StartsOffAndIsSharedWithTheHubNamespace) {
    EXPECT_FALSE(HubClient::offlineMode());
    HubClient::setOfflineMode(true);
    EXPECT_TRUE(HubClient::offlineMode());
    HubClient::setOfflineMode(false);
}

}  // namespace
}  // namespace kestrune
