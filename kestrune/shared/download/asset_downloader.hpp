// Fetches one file (a lexicon, a voice, a table) from a URL into a fixed place: no listing, no
// resume, no retry; only the skip-if-present test, the status test and the hand-over.
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <variant>

#include "kestrune/shared/app_logger.hpp"
#include "kestrune/shared/download/hub_client.hpp"

namespace kestrune {

class AssetDownloader {
public:
    class Error : public std::runtime_error {
    public:
        // -1 when the answer was not an HTTP response.
        Error(std::string description, int statusCode)
            : std::runtime_error("Unexpected response (status " + std::to_string(statusCode) +
                                 ") while downloading " + description),
              description_(std::move(description)), statusCode_(statusCode) {}
        const std::string& description() const { return description_; }
        int statusCode() const { return statusCode_; }

    private:
        std::string description_;
        int statusCode_;
    };

    // `data`: the content in memory; `file`: the content in a temporary file.
    using DataWriter = std::function<void(const std::string& bytes, const std::filesystem::path& destination)>;
    using FileMover = std::function<void(const std::filesystem::path& temporary, const std::filesystem::path& destination)>;
    struct TransferMode {
        std::variant<DataWriter, FileMover> function;
        static TransferMode data(DataWriter writer) { return {std::move(writer)}; }
        static TransferMode file(FileMover mover) { return {std::move(mover)}; }
    };

    struct Descriptor {
        std::string description;
        std::string remoteURL;
        std::filesystem::path destinationURL;
        bool skipIfExists = true;
        TransferMode transferMode;
    };

    // Replaces the destination in one step.
    static const DataWriter defaultDataWriter;
    // Deletes whatever is at the destination, then moves the temporary file there (moveIntoPlace).
    static const FileMover defaultFileMover;

    static std::filesystem::path ensure(const Descriptor& descriptor, const Session& session, const AppLogger& logger,
                                        std::stop_token stop = {});
    static std::string fetchData(const std::string& url, const std::string& description, const Session& session,
                                 const AppLogger& logger, std::stop_token stop = {});
};

}  // namespace kestrune
