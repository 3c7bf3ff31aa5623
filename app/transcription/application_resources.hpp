#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace quorvane::transcription {

// The application's read-only resource folder: the voice-activity and speaker
// models and their parameter files. The application gives the folder (from
// where it is installed); the names looked up in it are our own constants.
class ApplicationResources {
public:
    explicit ApplicationResources(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& folder() const { return folder_; }

    // "<folder>/<name>.<extension>" when it exists; nullopt otherwise. A name
    // or extension that would leave the folder (a separator, "..") is refused
    // with std::invalid_argument: it can only be a programming error.
    std::optional<std::filesystem::path> url(std::string_view name, std::string_view extension) const;

private:
    std::filesystem::path folder_;
};

}  // namespace quorvane::transcription
