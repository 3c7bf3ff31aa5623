// Failures of finding, downloading, loading and compiling a transducer model set.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

namespace kestrune::asr {

class AsrModelsError : public std::runtime_error {
public:
    enum class Kind { modelNotFound, downloadFailed, loadingFailed, modelCompilationFailed };

    static AsrModelsError modelNotFound(const std::string& name, const std::filesystem::path& location) {
        return {Kind::modelNotFound, "ASR model '" + name + "' not found at: " + location.string()};
    }
    static AsrModelsError downloadFailed(const std::string& message) {
        return {Kind::downloadFailed, "Failed to download ASR models: " + message};
    }
    static AsrModelsError loadingFailed(const std::string& message) {
        return {Kind::loadingFailed, "Failed to load ASR models: " + message};
    }
    // The vocabulary is read by path, each model through a handle of its own: a folder whose name
    // passed to another while they loaded gave one set's models with the other's words.
    static AsrModelsError folderReplaced(const std::filesystem::path& folder) {
        return loadingFailed(folder.string() + " was replaced while its models loaded");
    }
    static AsrModelsError modelCompilationFailed(const std::string& message) {
        return {Kind::modelCompilationFailed,
                "Failed to compile ASR models: " + message + ". Try deleting the models and re-downloading."};
    }

    Kind kind() const { return kind_; }
    std::string errorDescription() const { return what(); }

private:
    AsrModelsError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}
    Kind kind_;
};

}  // namespace kestrune::asr
