// The helpers through which Kestrune talks to the model hub: the shared HTTP session, the
// package's offline switch, the access token, next-page links, HTML detection and retry hints.
//
//   auto response = kestrune::HubClient::session().perform(request, sink, stopToken);
//   if (auto next = kestrune::HubClient::nextPageURL(response)) ...
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "kestrune/shared/model_registry.hpp"
#include "tarvenic/hub/http_client.hpp"

namespace kestrune {

using HttpRequest = tarvenic::hub::HttpRequest;
using HttpResponse = tarvenic::hub::HttpResponse;
using HttpHeaders = tarvenic::hub::HttpHeaders;
using HttpBodySink = tarvenic::hub::HttpBodySink;

// The settings a session is made from. Its requests go through the configured proxy for their
// scheme, or straight to the server when there is none: libcurl never picks a proxy from the
// environment on its own, so what the registry logged is what happens.
struct SessionConfiguration {
    std::optional<ModelRegistry::ProxySettings> proxy;

    static SessionConfiguration defaultConfiguration() { return {}; }
};

// One HTTP session: performs requests until it is invalidated. Transport failures are thrown as
// DomainError of the URL domain (cancellation as code -999), so the retry rule can judge them.
class Session {
public:
    explicit Session(SessionConfiguration configuration = {}) : configuration_(std::move(configuration)) {}

    const SessionConfiguration& configuration() const { return configuration_; }
    HttpResponse perform(const HttpRequest& request, const HttpBodySink& sink = {}, std::stop_token stop = {}) const;
    // Running transfers end; later requests fail as cancelled.
    void invalidate();
    bool isInvalidated() const { return invalidated_.load(); }

private:
    SessionConfiguration configuration_;
    std::atomic<bool> invalidated_{false};
    std::shared_ptr<std::stop_source> invalidation_ = std::make_shared<std::stop_source>();
};

class HubClient {
public:
    // Made once, on first use, with the registry's proxy settings; never replaced.
    static Session& session();

    static bool offlineMode();
    static void setOfflineMode(bool offline);

    // "HUB_TOKEN", "MODEL_HUB_TOKEN", "MODELHUB_API_TOKEN": the first present wins, even empty.
    static std::optional<std::string> hubAccessToken();
    // Sets "Authorization: Bearer <token>" when a token is present and the URL is on the
    // configured hub (same scheme, host and port as the registry's base URL) and may carry
    // credentials (https, or plain http only to this machine). A token never leaves for a host
    // named by a next-page link or anything else the hub sends back.
    static void authorize(HttpRequest& request);
    static bool isConfiguredHub(std::string_view url);

    static std::optional<std::string> nextPageURL(const HttpResponse& response);
    static bool looksLikeHTML(std::string_view body);
    // Throws DownloadError::htmlErrorResponse when the body starts with markup.
    static void validateJSONResponse(std::string_view body, const std::string& path);
    // Seconds, never negative; nothing when absent or unreadable.
    static std::optional<double> retryAfter(const HttpResponse& response);
    // As above with the time of "now" given, for HTTP-date values.
    static std::optional<double> retryAfter(const HttpResponse& response, std::int64_t nowUnixSeconds);
};

}  // namespace kestrune
