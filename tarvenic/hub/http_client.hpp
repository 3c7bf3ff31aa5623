// One HTTP exchange over libcurl, with the body streamed to the caller.
//
//   HttpRequest request{.url = "https://host/file", .method = "GET", .timeout = 10};
//   request.headers.set("Range", "bytes=100-");
//   HttpResponse head = HttpClient::perform(request, {.onResponse = ..., .onBody = ...}, stopToken);
//
// The timeout is an idle timeout: the transfer fails when no byte arrives for that
// long, however long the whole transfer takes.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvenic::hub {

// Header fields in order; names compare without regard to case.
class HttpHeaders {
public:
    // The first field with that name.
    std::optional<std::string> value(std::string_view name) const;
    bool contains(std::string_view name) const { return value(name).has_value(); }
    // Replaces every field of that name.
    void set(std::string_view name, std::string_view value);
    void remove(std::string_view name);
    void add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    void clear() { fields_.clear(); }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

struct HttpRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;
    double timeout = 60;  // seconds without progress, and for connecting
    bool followRedirects = true;
    // The proxy as a URL, or "" for a direct connection; when absent libcurl reads the
    // proxy variables of the environment itself.
    std::optional<std::string> proxy = std::nullopt;
};

struct HttpResponse {
    long status = 0;
    std::string url;  // after any followed redirect
    HttpHeaders headers;
    std::string body;  // only when no body sink is given
};

struct HttpBodySink {
    // Called once with the final response head, before any body byte. Returning
    // false stops the transfer without an error.
    std::function<bool(const HttpResponse&)> onResponse;
    // Receives the body in blocks; returning false stops the transfer without an error.
    std::function<bool(const char*, std::size_t)> onBody;
};

struct HttpClient {
    // Throws UrlError for transport failures (cancelled when the stop token fires).
    static HttpResponse perform(const HttpRequest& request, const HttpBodySink& sink = {},
                                std::stop_token stopToken = {});
};

// Whether a bearer token may travel to this URL: never in clear text to another machine.
bool mayCarryCredentials(std::string_view url);

// True when the text holds a control character (C0, DEL or C1): such a value would end or
// split a header line, so it never goes into one.
bool hasControlCharacter(std::string_view text);

// URL pieces, percent-encoding what a path cannot hold.
std::string appendingPathComponent(std::string_view base, std::string_view component);  // "/" encoded
std::string appendingPath(std::string_view base, std::string_view path);                  // "/" kept
std::string lastPathComponent(std::string_view url);                                       // decoded
std::string percentEncodePathSegment(std::string_view segment);

}  // namespace tarvenic::hub

namespace tarvenic::hub {
// An absolute http or https URL with a host.
bool isHttpUrl(std::string_view url);
}  // namespace tarvenic::hub
