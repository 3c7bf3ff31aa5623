// The configuration trees a tokenizer is built from, loaded in the background from a
// hub repository (through a snapshot) or from a folder.
//
//   LanguageModelConfigurationFromHub configuration("owner/name", "main", wrapper);
//   Config data = configuration.tokenizerData();           // waits for the load; may throw
//   std::optional<Config> tokenizer = configuration.tokenizerConfig();
#pragma once

#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "tarvenic/config/config.hpp"
#include "tarvenic/hub/hub_api_wrapper.hpp"

namespace tarvenic::hub {

class LanguageModelConfigurationFromHub {
public:
    struct Configurations {
        std::optional<Config> modelConfig;      // config.json
        std::optional<Config> tokenizerConfig;  // tokenizer_config.json with the chat template
        Config tokenizerData;                   // tokenizer.json
        std::filesystem::path folder;           // where the files were read
    };

    LanguageModelConfigurationFromHub(const std::string& modelName, const std::string& revision,
                                      HubApiWrapper hubApi = HubApiWrapper::shared());
    explicit LanguageModelConfigurationFromHub(const std::filesystem::path& modelFolder,
                                               HubApiWrapper hubApi = HubApiWrapper::shared());

    // Each waits for the one load; a failed load throws its error from every member.
    std::optional<Config> tokenizerConfig() const;
    Config tokenizerData() const;
    std::optional<std::string> modelType() const;
    // The folder the files were read from (the snapshot's, for a repository).
    std::filesystem::path folder() const;

    static Configurations loadConfig(const std::filesystem::path& modelFolder, const HubApiWrapper& hubApi);

private:
    std::shared_future<Configurations> configPromise_;
};

}  // namespace tarvenic::hub
