#include "app/transcription/application_resources.hpp"

#include <stdexcept>
#include <string>
#include <system_error>

namespace quorvane::transcription {

namespace {

bool isPlainName(std::string_view part) {
    return !part.empty() && part != "." && part != ".." && part.find('/') == std::string_view::npos &&
           part.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::filesystem::path> ApplicationResources::url(std::string_view name,
                                                               std::string_view extension) const {
    if (!isPlainName(name) || !isPlainName(extension)) {
        throw std::invalid_argument("not a resource name: " + std::string(name) + "." + std::string(extension));
    }
    auto path = folder_ / (std::string(name) + "." + std::string(extension));
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    return path;
}

}  // namespace quorvane::transcription
