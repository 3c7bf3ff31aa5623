#include "tarvenic/hub/http_client.hpp"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>

#include "platform/unicode/whitespace.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace tarvenic::hub {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

UrlError::Code codeFor(CURLcode code) {
    switch (code) {
        case CURLE_ABORTED_BY_CALLBACK: return UrlError::Code::cancelled;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL: return UrlError::Code::badURL;
        case CURLE_OPERATION_TIMEDOUT: return UrlError::Code::timedOut;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return UrlError::Code::cannotFindHost;
        case CURLE_COULDNT_CONNECT: return UrlError::Code::cannotConnectToHost;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING: return UrlError::Code::networkConnectionLost;
        case CURLE_WEIRD_SERVER_REPLY: return UrlError::Code::badServerResponse;
        default: return UrlError::Code::unknown;
    }
}

struct Transfer {
    const HttpBodySink* sink = nullptr;
    HttpResponse response;
    CURL* curl = nullptr;
    std::stop_token stopToken;
    bool headDelivered = false;
    bool stoppedBySink = false;

    bool deliverHead() {
        if (headDelivered) return true;
        headDelivered = true;
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.status = status;
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        if (effective != nullptr) response.url = effective;
        if (sink != nullptr && sink->onResponse && !sink->onResponse(response)) {
            stoppedBySink = true;
            return false;
        }
        return true;
    }
};

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // Every response of a redirect chain starts over with its status line.
    if (line.rfind("HTTP/", 0) == 0) {
        transfer->response.headers.clear();
        return size * count;
    }
    if (line == "\r\n" || line == "\n") {
        // The end of a head. A final one is delivered now, so the caller knows it arrived even
        // when the connection drops before the first body byte; an interim (1xx) or redirect
        // head is not (a redirect that is not followed is delivered after the transfer).
        long status = 0;
        curl_easy_getinfo(transfer->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 200 && (status < 300 || status > 399) && !transfer->deliverHead()) return 0;
        return size * count;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return size * count;
    std::string_view name = line.substr(0, colon);
    const std::string_view value = platform::unicode::trimmingAscii(line.substr(colon + 1), " \t\r\n");
    transfer->response.headers.add(std::string(name), std::string(value));
    return size * count;
}

std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    if (!transfer->deliverHead()) return 0;
    if (transfer->sink != nullptr && transfer->sink->onBody) {
        if (!transfer->sink->onBody(data, length)) {
            transfer->stoppedBySink = true;
            return 0;
        }
    } else {
        transfer->response.body.append(data, length);
    }
    return length;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    return transfer->stopToken.stop_requested() ? 1 : 0;
}

std::string hostOf(std::string_view url) {
    CURLU* handle = curl_url();
    std::string host;
    if (curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
        char* value = nullptr;
        if (curl_url_get(handle, CURLUPART_HOST, &value, 0) == CURLUE_OK) {
            host = value;
            curl_free(value);
        }
    }
    curl_url_cleanup(handle);
    return host;
}

std::string schemeOf(std::string_view url) {
    const auto colon = url.find(':');
    std::string scheme(url.substr(0, colon == std::string_view::npos ? 0 : colon));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

}  // namespace

std::optional<std::string> HttpHeaders::value(std::string_view name) const {
    for (const auto& [field, value] : fields_) {
        if (equalsIgnoringCase(field, name)) return value;
    }
    return std::nullopt;
}

void HttpHeaders::set(std::string_view name, std::string_view value) {
    remove(name);
    fields_.emplace_back(std::string(name), std::string(value));
}

void HttpHeaders::remove(std::string_view name) {
    std::erase_if(fields_, [&](const auto& field) { return equalsIgnoringCase(field.first, name); });
}

bool mayCarryCredentials(std::string_view url) {
    const std::string scheme = schemeOf(url);
    if (scheme == "https") return true;
    if (scheme != "http") return false;
    const std::string host = hostOf(url);
    if (host == "localhost" || host == "[::1]" || host == "::1") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

bool hasControlCharacter(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f) return true;
        // U+0080...U+009F in UTF-8
        if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            return true;
        }
    }
    return false;
}

HttpResponse HttpClient::perform(const HttpRequest& request, const HttpBodySink& sink, std::stop_token stopToken) {
    initCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) throw UrlError(UrlError::Code::unknown, "Could not start an HTTP transfer.");

    Transfer transfer;
    transfer.sink = &sink;
    transfer.curl = curl.get();
    transfer.stopToken = stopToken;

    curl_slist* headerList = nullptr;
    const bool credentialsAllowed = mayCarryCredentials(request.url);
    for (const auto& [name, value] : request.headers.fields()) {
        if (!credentialsAllowed && equalsIgnoringCase(name, "Authorization")) continue;
        // A line break in a field would start a header of the value's choosing.
        if (hasControlCharacter(name) || hasControlCharacter(value)) continue;
        headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(headerList, &curl_slist_free_all);

    const long idleSeconds = std::max(1L, static_cast<long>(std::ceil(request.timeout)));
    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (request.method != "GET") {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    if (request.proxy) curl_easy_setopt(h, CURLOPT_PROXY, request.proxy->c_str());
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 20L);
    // Idle timeout, not a whole-transfer limit: large files take as long as they take.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, idleSeconds);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // A proxy tunnel's own answer is not the server's head.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &onWrite);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_WRITE_ERROR && transfer.stoppedBySink) return transfer.response;
    if (result != CURLE_OK) {
        if (stopToken.stop_requested()) throw UrlError::cancelledRequest();
        std::string description = errorBuffer[0] != '\0' ? errorBuffer : curl_easy_strerror(result);
        throw UrlError(codeFor(result), description);
    }
    transfer.deliverHead();
    return transfer.response;
}

std::string percentEncodePathSegment(std::string_view segment) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : segment) {
        const bool keep = std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '!' ||
                          c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' ||
                          c == '+' || c == ',' || c == ';' || c == '=' || c == ':' || c == '@';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string appendingPathComponent(std::string_view base, std::string_view component) {
    std::string url(base);
    if (url.empty() || url.back() != '/') url += '/';
    return url + percentEncodePathSegment(component);
}

std::string appendingPath(std::string_view base, std::string_view path) {
    std::string url(base);
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) url = appendingPathComponent(url, path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return url;
}

std::string lastPathComponent(std::string_view url) {
    std::string_view path = url;
    const auto cut = path.find_first_of("?#");
    if (cut != std::string_view::npos) path = path.substr(0, cut);
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string decoded;
    for (std::size_t i = 0; i < last.size(); ++i) {
        if (last[i] == '%' && i + 2 < last.size() + 0 && std::isxdigit(static_cast<unsigned char>(last[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(last[i + 2]))) {
            decoded += static_cast<char>(std::stoi(std::string(last.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += last[i];
        }
    }
    return decoded;
}

}  // namespace tarvenic::hub

namespace tarvenic::hub {

bool isHttpUrl(std::string_view url) {
    const std::string scheme = schemeOf(url);
    return (scheme == "http" || scheme == "https") && !hostOf(url).empty();
}

}  // namespace tarvenic::hub
