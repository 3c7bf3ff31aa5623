// The engine's main class. Its type-level operations talk to the model hub: download a
// model variant's folder, and tell which variants this device should use.
//
//   auto folder = osmilune::Osmilune::download("openai_whisper-base", cacheRoot);
//   // cacheRoot/models/vantrelhq/osmilune-coreml/openai_whisper-base
//
// They block; run them off the main thread. None keeps state between calls.
#pragma once

#include "osmilune/core/constants.hpp"
#include "osmilune/core/model_support.hpp"
#include "tarvenic/hub/progress.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace osmilune {

class Osmilune {
public:
    static constexpr const char* defaultModelRepository = "vantrelhq/osmilune-coreml";

    // Called from whatever thread the hub client reports progress on.
    using ProgressCallback = std::function<void(const tarvenic::hub::Progress&)>;

    // Fetches the one top-level folder of `repo` named after `variant` ("*<variant>/*",
    // narrowed to "*openai*<variant>/*" when that is not exactly one folder) and returns
    // its local copy. Throws WhisperError::modelsUnavailable when no single folder
    // matches, the hub client's errors unchanged, and tarvenic::hub::CancellationError
    // once `stop` is requested.
    static std::filesystem::path download(const std::string& variant,
                                          const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
                                          bool useBackgroundSession = false,
                                          const std::string& repo = defaultModelRepository,
                                          const std::optional<std::string>& token = std::nullopt,
                                          const std::string& endpoint = Constants::defaultRemoteEndpoint(),
                                          const ProgressCallback& progressCallback = {}, std::stop_token stop = {});

    // This device's models from the built-in table; no network access.
    static ModelSupport recommendedModels();

    // This device's models from the repository's model-support file, else from the
    // built-in table. Never throws.
    static ModelSupport recommendedRemoteModels(
        const std::string& repo = defaultModelRepository,
        const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
        const std::optional<std::string>& token = std::nullopt,
        const std::string& remoteConfigName = std::string(Constants::defaultRemoteConfigName),
        const std::string& endpoint = Constants::defaultRemoteEndpoint());

    // The repository's model-support table, else the built-in one. Never throws.
    static ModelSupportConfig fetchModelSupportConfig(
        const std::string& repo = defaultModelRepository,
        const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
        const std::optional<std::string>& token = std::nullopt,
        const std::string& remoteConfigName = std::string(Constants::defaultRemoteConfigName),
        const std::string& endpoint = Constants::defaultRemoteEndpoint());

    // The model folders this device supports that match any of the globs, formatted by
    // ModelUtilities::formatModelFiles.
    static std::vector<std::string> fetchAvailableModels(
        const std::string& repo = defaultModelRepository, const std::vector<std::string>& matching = {"*"},
        const std::optional<std::filesystem::path>& downloadBase = std::nullopt,
        const std::optional<std::string>& token = std::nullopt,
        const std::string& remoteConfigName = std::string(Constants::defaultRemoteConfigName),
        const std::string& endpoint = Constants::defaultRemoteEndpoint());

    // The machine's hardware model identifier.
    static std::string deviceName();
};

}  // namespace osmilune
