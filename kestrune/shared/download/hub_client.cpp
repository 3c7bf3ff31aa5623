#include "kestrune/shared/download/hub_client.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>

#include <curl/curl.h>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/unicode/graphemes.hpp"
#include "platform/unicode/normalization.hpp"
#include "platform/unicode/utf8.hpp"
#include "platform/unicode/whitespace.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace kestrune {
namespace {

const AppLogger& hubClientLogger() {
    static const AppLogger instance("HubClient");
    return instance;
}

std::atomic<bool>& offlineFlag() {
    static std::atomic<bool> flag{false};
    return flag;
}

long urlCode(tarvenic::hub::UrlError::Code code) {
    using Code = tarvenic::hub::UrlError::Code;
    switch (code) {
    case Code::cancelled: return DomainError::cancelled;
    case Code::timedOut: return DomainError::timedOut;
    case Code::cannotFindHost: return DomainError::cannotFindHost;
    case Code::cannotConnectToHost: return DomainError::cannotConnectToHost;
    case Code::networkConnectionLost: return DomainError::networkConnectionLost;
    case Code::notConnectedToInternet: return DomainError::notConnectedToInternet;
    case Code::resourceUnavailable: return DomainError::resourceUnavailable;
    case Code::badURL: return -1000;
    case Code::badServerResponse: return -1011;
    case Code::unknown: break;
    }
    return -1;
}

struct UrlParts {
    std::string scheme, host, port;
};

std::optional<UrlParts> urlParts(std::string_view url) {
    CURLU* handle = curl_url();
    if (handle == nullptr) return std::nullopt;
    std::optional<UrlParts> parts;
    if (curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
        auto get = [&](CURLUPart which, unsigned flags) {
            char* value = nullptr;
            std::string text;
            if (curl_url_get(handle, which, &value, flags) == CURLUE_OK && value != nullptr) {
                text = value;
                curl_free(value);
            }
            return text;
        };
        parts = UrlParts{platform::unicode::lowercased(get(CURLUPART_SCHEME, 0)),
                         platform::unicode::lowercased(get(CURLUPART_HOST, 0)), get(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    }
    curl_url_cleanup(handle);
    return parts;
}

std::optional<std::int64_t> parseHttpDate(const std::string& text) {
    // "EEE, dd MMM yyyy HH:mm:ss zzz" in the POSIX locale; the zone is GMT.
    char weekday[4] = {}, month[4] = {}, zone[8] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0, consumed = 0;
    if (std::sscanf(text.c_str(), "%3[A-Za-z], %2d %3[A-Za-z] %4d %2d:%2d:%2d %7[A-Za-z]%n", weekday, &day, month,
                    &year, &hour, &minute, &second, zone, &consumed) != 8 ||
        static_cast<std::size_t>(consumed) != text.size()) {
        return std::nullopt;
    }
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string monthName = platform::unicode::lowercased(month);
    const auto found = std::find(std::begin(months), std::end(months), monthName);
    const std::string zoneName = platform::unicode::lowercased(zone);
    if (found == std::end(months) || (zoneName != "gmt" && zoneName != "utc")) return std::nullopt;
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = static_cast<int>(found - std::begin(months));
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    if (day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    return static_cast<std::int64_t>(timegm(&time));
}

// The proxy URL for a request, "" for none; the scheme of the variable was already set aside.
std::string proxyFor(const SessionConfiguration& configuration, std::string_view url) {
    if (!configuration.proxy) return "";
    const auto parts = urlParts(url);
    if (!parts) return "";
    const auto& proxy = parts->scheme == "https" ? configuration.proxy->https : configuration.proxy->http;
    if (!proxy) return "";
    return "http://" + proxy->host + ":" + std::to_string(proxy->port);
}

}  // namespace

HttpResponse Session::perform(const HttpRequest& request, const HttpBodySink& sink, std::stop_token stop) const {
    if (invalidated_.load()) throw DomainError(std::string(DomainError::urlDomain), DomainError::cancelled, "cancelled");
    // Either the caller's stop or the session's invalidation ends the transfer.
    std::stop_source combined;
    std::stop_callback onCaller(stop, [&] { combined.request_stop(); });
    std::stop_callback onInvalidation(invalidation_->get_token(), [&] { combined.request_stop(); });
    HttpRequest routed = request;
    routed.proxy = proxyFor(configuration_, request.url);
    try {
        return tarvenic::hub::HttpClient::perform(routed, sink, combined.get_token());
    } catch (const tarvenic::hub::UrlError& error) {
        throw DomainError(std::string(DomainError::urlDomain), urlCode(error.code()), error.what());
    }
}

void Session::invalidate() {
    invalidated_.store(true);
    invalidation_->request_stop();
}

Session& HubClient::session() {
    static Session shared(SessionConfiguration{ModelRegistry::configureProxySettings()});
    return shared;
}

bool HubClient::offlineMode() { return offlineFlag().load(); }

void HubClient::setOfflineMode(bool offline) { offlineFlag().store(offline); }

std::optional<std::string> HubClient::hubAccessToken() {
    for (const char* name : {"HUB_TOKEN", "MODEL_HUB_TOKEN", "MODELHUB_API_TOKEN"}) {
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        // The token goes into a header line: a control character in it would split that line.
        if (tarvenic::hub::hasControlCharacter(value)) {
            // Looked up for every request: one line per rejected value, never the value itself.
            static std::mutex lock;
            static std::size_t lastRejected = 0;
            const std::size_t key = std::hash<std::string>{}(std::string(name) + '=' + value);
            std::lock_guard guard(lock);
            if (key != lastRejected) {
                lastRejected = key;
                hubClientLogger().warning(std::string("Ignoring the access token in ") + name + ": it holds a control character");
            }
            return std::nullopt;
        }
        return std::string(value);
    }
    return std::nullopt;
}

bool HubClient::isConfiguredHub(std::string_view url) {
    const auto target = urlParts(url);
    const auto hub = urlParts(ModelRegistry::baseURL());
    return target && hub && target->scheme == hub->scheme && target->host == hub->host && target->port == hub->port;
}

void HubClient::authorize(HttpRequest& request) {
    const auto token = hubAccessToken();
    if (!token || !isConfiguredHub(request.url) || !tarvenic::hub::mayCarryCredentials(request.url)) return;
    request.headers.set("Authorization", "Bearer " + *token);
}

std::optional<std::string> HubClient::nextPageURL(const HttpResponse& response) {
    const auto header = response.headers.value("Link");
    if (!header) return std::nullopt;
    std::string_view rest = *header;
    for (;;) {
        const auto open = rest.find('<');
        if (open == std::string_view::npos) return std::nullopt;
        const auto close = rest.find('>', open + 1);
        if (close == std::string_view::npos) return std::nullopt;
        const std::string_view target = rest.substr(open + 1, close - open - 1);
        const auto comma = rest.find(',', close + 1);
        const std::string parameters =
            platform::unicode::lowercased(rest.substr(close + 1, comma == std::string_view::npos ? std::string_view::npos : comma - close - 1));
        const auto rel = parameters.find("rel=");
        if (rel != std::string::npos) {
            std::string_view value = std::string_view(parameters).substr(rel + 4);
            value = value.substr(0, value.find(';'));
            value = platform::unicode::trimmingAscii(value, " \t");
            value = platform::unicode::trimmingAscii(value, "\"");
            std::size_t start = 0;
            while (start <= value.size()) {
                const auto space = value.find(' ', start);
                const auto piece = value.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
                if (piece == "next") {
                    if (!tarvenic::hub::isHttpUrl(target)) return std::nullopt;
                    return std::string(target);
                }
                if (space == std::string_view::npos) break;
                start = space + 1;
            }
        }
        if (comma == std::string_view::npos) return std::nullopt;
        rest = rest.substr(comma + 1);
    }
}

bool HubClient::looksLikeHTML(std::string_view body) {
    const std::string text = platform::unicode::decodeUtf8Lossy(body.substr(0, 512));
    const std::string lower = platform::unicode::lowercased(platform::unicode::trimmingAscii(text));
    return lower.starts_with("<!doctype html") || lower.starts_with("<html") || lower.starts_with("<?xml");
}

void HubClient::validateJSONResponse(std::string_view body, const std::string& path) {
    const std::string_view head = body.substr(0, 512);
    if (!platform::unicode::isValidUtf8(head)) {
        if (looksLikeHTML(body)) throw DownloadError::htmlErrorResponse(path, "");
        return;
    }
    const std::string_view text = platform::unicode::trimmingAscii(head);
    if (!text.starts_with("<")) return;
    const auto boundaries = platform::unicode::graphemeBoundaries(text);
    const std::size_t end = boundaries.size() > 100 ? boundaries[100] : text.size();
    throw DownloadError::htmlErrorResponse(path, std::string(text.substr(0, end)));
}

std::optional<double> HubClient::retryAfter(const HttpResponse& response) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return retryAfter(response, now.count());
}

std::optional<double> HubClient::retryAfter(const HttpResponse& response, std::int64_t nowUnixSeconds) {
    const auto header = response.headers.value("Retry-After");
    if (!header) return std::nullopt;
    // The whole value must be a number: no blanks around it, nothing after it.
    if (!header->empty() && !std::isspace(static_cast<unsigned char>(header->front()))) {
        char* end = nullptr;
        const double seconds = std::strtod(header->c_str(), &end);
        if (end != header->c_str() && *end == '\0') return std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
    }
    const auto moment = parseHttpDate(*header);
    if (!moment) return std::nullopt;
    return std::max(0.0, static_cast<double>(*moment - nowUnixSeconds));
}

}  // namespace kestrune
