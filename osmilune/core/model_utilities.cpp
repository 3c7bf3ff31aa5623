#include "osmilune/core/model_utilities.hpp"

#include "osmilune/core/model_support.hpp"
#include "osmilune/core/text/whisper_tokenizer_wrapper.hpp"
#include "osmilune/core/whisper_error.hpp"
#include "osmilune/core/extensions.hpp"
#include "platform/base/file_io.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"
#include "tarvenic/hub/http_client.hpp"
#include "tarvenic/hub/hub_client_error.hpp"
#include "tarvenic/hub/hub_api_wrapper.hpp"
#include "tarvenic/tokenizers/auto_tokenizer_wrapper.hpp"

#include <algorithm>
#include <iterator>
#include <set>
#include <system_error>

namespace osmilune {

namespace fs = std::filesystem;
using tarvenic::Logging;

namespace {

std::shared_ptr<WhisperTokenizer> wrap(tarvenic::tokenizers::TokenizerWrapper tokenizer, const fs::path& folder) {
    return std::make_shared<WhisperTokenizerWrapper>(std::move(tokenizer), folder);
}

// Index in case order of the first size description the name contains.
std::size_t sizeRank(const std::string& name) {
    for (std::size_t index = 0; index < allModelVariants.size(); ++index) {
        if (name.find(description(allModelVariants[index])) != std::string::npos) return index;
    }
    return allModelVariants.size();
}

}  // namespace

ModelSupport ModelUtilities::modelSupport(const std::string& deviceName,
                                          const std::optional<ModelSupportConfig>& config) {
    const ModelSupportConfig& table = config ? *config : ModelSupportConfig::fallback();
    return table.modelSupport(deviceName);
}

ModelVariant ModelUtilities::detectVariant(std::int64_t logitsDim, std::int64_t encoderDim) {
    switch (logitsDim) {
    case 51864:
        switch (encoderDim) {
        case 384: return ModelVariant::tinyEn;
        case 512: return ModelVariant::baseEn;
        case 768: return ModelVariant::smallEn;
        case 1024: return ModelVariant::mediumEn;
        default: return ModelVariant::baseEn;
        }
    case 51865:
        switch (encoderDim) {
        case 384: return ModelVariant::tiny;
        case 512: return ModelVariant::base;
        case 768: return ModelVariant::small;
        case 1024: return ModelVariant::medium;
        case 1280: return ModelVariant::largev2;
        default: return ModelVariant::base;
        }
    case 51866:
        return ModelVariant::largev3;
    default:
        Logging::error("Unrecognized vocabulary size: " + std::to_string(logitsDim) + ", defaulting to base variant");
        return ModelVariant::base;
    }
}

std::string ModelUtilities::tokenizerNameForVariant(ModelVariant variant) {
    return "openai/whisper-" + description(variant);
}

std::shared_ptr<WhisperTokenizer> ModelUtilities::loadTokenizer(ModelVariant variant,
                                                                const std::optional<fs::path>& tokenizerFolder,
                                                                const std::vector<fs::path>& additionalSearchPaths,
                                                                bool useBackgroundSession) {
    const std::string repoId = tokenizerNameForVariant(variant);
    const tarvenic::hub::HubApiWrapper hubApi(tokenizerFolder, std::nullopt, std::nullopt, useBackgroundSession);
    const fs::path hubLocation = hubApi.localRepoLocation({repoId, tarvenic::hub::RepoType::models});

    std::vector<fs::path> searchPaths{hubLocation};
    if (tokenizerFolder) searchPaths.push_back(*tokenizerFolder);
    searchPaths.insert(searchPaths.end(), additionalSearchPaths.begin(), additionalSearchPaths.end());

    std::optional<fs::path> found;
    for (const fs::path& folder : searchPaths) {
        const fs::path file = folder / "tokenizer.json";
        const bool exists = tarvenic::itemExists(file);
        Logging::debug("Checking for local tokenizer at " + file.string() + " - " + (exists ? "found" : "not found"));
        if (exists) {
            found = folder;
            break;
        }
    }
    if (!found) {
        Logging::debug("No tokenizer found in any local search paths");
    } else {
        Logging::debug("Found local tokenizer at " + found->string());
        Logging::debug("Loading tokenizer from " + found->string());
        try {
            return wrap(tarvenic::tokenizers::AutoTokenizerWrapper::fromModelFolder(*found, hubApi, true), *found);
        } catch (const std::exception& error) {
            // A broken local copy is replaced by a fresh download.
            Logging::debug(std::string("Error loading local tokenizer: ") + error.what());
        }
    }

    Logging::debug("Downloading tokenizer from Hub at " + fileURLString(hubLocation));
    return wrap(tarvenic::tokenizers::AutoTokenizerWrapper::fromPretrained(repoId, hubApi, true), hubLocation);
}

std::shared_ptr<WhisperTokenizer> ModelUtilities::loadFolderTokenizer(const fs::path& folder) {
    const tarvenic::hub::HubApiWrapper hubApi(folder);
    try {
        return wrap(tarvenic::tokenizers::AutoTokenizerWrapper::fromModelFolder(folder, hubApi, true), folder);
    } catch (const tarvenic::hub::HubClientError& error) {
        // A file that cannot be read (a named pipe, a device, no permission) is not a damaged one.
        if (error.code() == tarvenic::hub::HubClientError::Code::fileSystemError && error.heldError()) {
            try {
                std::rethrow_exception(error.heldError());
            } catch (const platform::FileError& unreadable) {
                throw WhisperError::tokenizerUnavailable("Tokenizer file " + unreadable.path().string() +
                                                         " cannot be read: " + unreadable.reason());
            } catch (...) {
            }
        }
        throw WhisperError::tokenizerUnavailable("Tokenizer at " + (folder / "tokenizer.json").string() +
                                                 " is damaged: " + error.what());
    } catch (const std::exception& error) {
        throw WhisperError::tokenizerUnavailable("Tokenizer at " + (folder / "tokenizer.json").string() +
                                                 " is damaged: " + error.what());
    }
}

std::vector<std::string> ModelUtilities::formatModelFiles(const std::vector<std::string>& modelFiles) {
    std::vector<std::string> filters;
    for (ModelVariant variant : allModelVariants) {
        const std::string size = description(variant);
        // The slash pins the smaller sizes to the end of the folder name; large folders may carry a suffix.
        filters.push_back(size.find("large") != std::string::npos ? size : size + "/");
    }

    std::set<std::string> folders;
    for (const std::string& path : modelFiles) {
        const std::string folder = path.substr(0, path.find('/')) + "/";
        const bool known = std::any_of(filters.begin(), filters.end(), [&](const std::string& filter) {
            return folder.find(filter) != std::string::npos;
        });
        if (known) folders.insert(folder.substr(0, folder.size() - 1));
    }

    std::vector<std::string> names(folders.begin(), folders.end());
    std::stable_sort(names.begin(), names.end(), [](const std::string& left, const std::string& right) {
        const std::size_t leftRank = sizeRank(left);
        const std::size_t rightRank = sizeRank(right);
        if (leftRank != rightRank) return leftRank < rightRank;
        return left < right;
    });
    return names;
}

}  // namespace osmilune
