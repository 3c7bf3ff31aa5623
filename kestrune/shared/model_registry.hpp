// Which model hub Kestrune talks to and how hub addresses are spelled.
//
// The base URL is the explicit value, else "REGISTRY_URL", else "MODEL_REGISTRY_URL", else the
// public hub; the environment is read on every access. Repository and revision overrides map
// catalog ids (and every sub-path below them) to other repositories or revisions.
//
//   auto url = kestrune::ModelRegistry::resolveModel(repo.remotePath(), "config.json",
//       kestrune::ModelRegistry::mapRevision(repo.remotePath(), repo.revision()));
#pragma once

#include <exception>
#include <map>
#include <optional>
#include <string>

namespace kestrune {

class ModelRegistry {
public:
    // A built address that does not parse as an absolute URL.
    class Error : public std::exception {
    public:
        explicit Error(std::string url) : url_(std::move(url)), description_("Invalid URL construction: " + url_) {}
        const std::string& url() const { return url_; }
        const char* what() const noexcept override { return description_.c_str(); }

    private:
        std::string url_;
        std::string description_;
    };

    struct Proxy {
        std::string host;
        int port = 0;
        bool operator==(const Proxy&) const = default;
    };
    // One entry per scheme; both absent is returned as no settings at all.
    struct ProxySettings {
        std::optional<Proxy> https;
        std::optional<Proxy> http;
        bool operator==(const ProxySettings&) const = default;
    };

    static constexpr const char* defaultEndpoint = "https://huggingface.co";

    static std::string baseURL();
    static void setBaseURL(std::string baseURL);

    using Overrides = std::map<std::string, std::string>;
    static Overrides repoOverrides();
    static void setRepoOverrides(Overrides overrides);
    static Overrides revisionOverrides();
    static void setRevisionOverrides(Overrides overrides);

    // The longest override key equal to the id, or covering its leading path segments, wins.
    static std::string mapRepoPath(const std::string& repoPath);
    static std::string mapRevision(const std::string& repoPath, const std::string& defaultRevision);

    // Callers map the revision first; only the model builders apply the repository overrides.
    static std::string resolveModel(const std::string& repoPath, const std::string& path, const std::string& revision);
    static std::string apiModels(const std::string& repoPath, const std::string& subPath);
    static std::string resolveDataset(const std::string& datasetId, const std::string& path,
                                      const std::string& revision);
    static std::string apiDatasets(const std::string& datasetId, const std::string& subPath);
    static std::string resolveDatasetBase(const std::string& datasetId, const std::string& revision);

    // From "https_proxy" and "http_proxy", read on each call; nothing when neither gives a proxy.
    static std::optional<ProxySettings> configureProxySettings();
    // `type` is "HTTPS" or "HTTP", used in the log lines. A proxy needs a host and an explicit port.
    static std::optional<Proxy> parseProxyURL(const std::string& text, const std::string& type);
};

}  // namespace kestrune
