#include "kestrune/shared/download/model_hub.hpp"

#include <cstdlib>

#include "kestrune/shared/download/download_log.hpp"
#include "kestrune/shared/download/file_downloader.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"

namespace kestrune {

namespace fs = std::filesystem;

const AppLogger& ModelHub::logger() { return downloadLogger(); }

HttpResponse ModelHub::fetchWithAuth(const std::string& url, std::stop_token stop) {
    if (offlineMode()) throw DownloadError::networkDisabled("fetchWithAuth(" + url + ")");
    HttpRequest request;
    request.url = url;
    request.timeout = 1800;
    HubClient::authorize(request);
    return session().perform(request, {}, stop);
}

std::string ModelHub::fetchFile(const std::string& url, const std::string& description, int maxAttempts,
                                double minBackoff, std::stop_token stop) {
    return FileDownloader::fetchData(url, description, maxAttempts, minBackoff, std::nullopt, stop);
}

void ModelHub::clearCache(Repo repo, const fs::path& directory) {
    std::error_code ignored;
    fs::remove_all(directory / repo.folderName(), ignored);
}

void ModelHub::clearAllCaches() {
    std::error_code ignored;
    fs::remove_all(MLModelConfigurationUtils::defaultModelsDirectory(), ignored);
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        fs::remove_all(fs::path(home) / ".cache" / "kestrune", ignored);
    }
    logger().info("All model caches cleared");
}

HubTreeLister::Include ModelHub::repoIncludeRule(const std::optional<std::string>& subPath,
                                                 const std::vector<std::string>& patterns) {
    return [subPath, patterns](const std::string& path, bool isDirectory) {
        const bool isBundle = path.ends_with(".mlmodelc") || path.ends_with(".mlpackage") ||
                              path.find(".mlmodelc/") != std::string::npos ||
                              path.find(".mlpackage/") != std::string::npos;
        const auto anyPattern = [&](auto&& test) {
            for (const auto& pattern : patterns) {
                if (test(pattern)) return true;
            }
            return false;
        };
        const bool matches = anyPattern([&](const std::string& p) { return path.starts_with(p); });
        const bool leadsTo = anyPattern([&](const std::string& p) { return p.starts_with(path + "/"); });
        const bool noPatterns = patterns.empty();
        if (isDirectory) {
            if (!subPath) return noPatterns || matches || leadsTo;
            if (isBundle && !noPatterns) {
                return anyPattern([&](const std::string& p) { return (path + "/").starts_with(p); }) || leadsTo;
            }
            return path == *subPath || path.starts_with(*subPath + "/") || matches || leadsTo;
        }
        if (!subPath) {
            return noPatterns || matches || anyPattern([&](const std::string& p) { return p == path + "/"; }) ||
                   path.ends_with(".json") || path.ends_with(".txt");
        }
        if (!path.starts_with(*subPath + "/")) return false;
        if (isBundle) return noPatterns || matches;
        return noPatterns || matches || path.ends_with(".json") || path.ends_with(".model") || path.ends_with(".bin");
    };
}

std::string ModelHub::listNotation(const std::vector<std::string>& names) {
    std::string text = "[";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += '"';
        for (char c : names[i]) {
            if (c == '"' || c == '\\') text += '\\';
            text += c;
        }
        text += '"';
    }
    return text + "]";
}

}  // namespace kestrune
