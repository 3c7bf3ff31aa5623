#include "tarvenic/hub/language_model_configuration_from_hub.hpp"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>


#include "tarvenic/config/bom_preserving_json.hpp"
#include "tarvenic/core/foundation_extensions.hpp"
#include "platform/base/file_io.hpp"
#include "platform/unicode/icu_text.hpp"
#include "platform/unicode/utf8.hpp"
#include "tarvenic/hub/http_client.hpp"
#include "tarvenic/hub/url_error.hpp"

namespace tarvenic::hub {

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> kConfigurationFiles{"config.json", "tokenizer_config.json", "chat_template.jinja",
                                                    "chat_template.json", "tokenizer.json"};

std::string fileUrlText(const fs::path& path) {
    return appendingPath("file:///", fs::absolute(path).string());
}

std::optional<std::string> chatTemplate(const fs::path& folder) {
    const fs::path jinja = folder / "chat_template.jinja";
    if (itemExists(jinja)) {
        try {
            std::string text = platform::readTextFile(jinja);
            if (platform::unicode::decodeUtf8Lossy(text) != text) return std::nullopt;
            return text;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    const fs::path json = folder / "chat_template.json";
    if (itemExists(json)) {
        try {
            return HubApi::configuration(json)["chatTemplate"].string();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The parser's message without the JSON library's error id ("[json.exception.parse_error.101] ").
std::string parserReason(std::string_view message) {
    if (message.starts_with("[json.exception.")) {
        if (const auto end = message.find("] "); end != std::string_view::npos) message.remove_prefix(end + 2);
    }
    return std::string(message);
}

std::string withArticle(const char* typeName) {
    const std::string_view name = typeName;
    if (name == "null") return "null";
    return (name == "array" || name == "object" ? "an " : "a ") + std::string(name);
}

// First letter of each word upper case, the rest lower case.
std::string capitalized(const std::string& text) {
    icu::UnicodeString value = platform::unicode::toIcuText(text);
    value.toTitle(nullptr, icu::Locale::getRoot());
    return platform::unicode::fromIcuText(value);
}

}  // namespace

Config HubApi::configuration(const fs::path& fileURL) {
    const std::string bytes = platform::readTextFile(fileURL);
    nlohmann::json parsed;
    try {
        parsed = bomPreservingJsonObject(bytes);
    } catch (const JsonReadError& error) {
        throw HubClientError::jsonSerialization(
            fileUrlText(fileURL), "JSON Serialization failed for " + fileUrlText(fileURL) +
                                      ". Please verify that you have set the HUB_TOKEN environment variable." +
                                      " The file is no JSON: " + parserReason(error.what()) + ".");
    }
    if (!parsed.is_object()) {
        throw HubClientError::parse(fileUrlText(fileURL),
                                    "the top level is " + withArticle(parsed.type_name()) + ", not a JSON object");
    }
    return Config::convertToBinaryDistinctKeys(parsed);
}

LanguageModelConfigurationFromHub::Configurations LanguageModelConfigurationFromHub::loadConfig(
    const fs::path& modelFolder, const HubApiWrapper&) {
    Configurations configurations;
    configurations.folder = modelFolder;
    try {
        if (itemMayExist(modelFolder / "config.json")) {
            configurations.modelConfig = HubApi::configuration(modelFolder / "config.json");
        }
        if (!itemMayExist(modelFolder / "tokenizer.json")) throw HubClientError::configurationMissing("tokenizer.json");
        configurations.tokenizerData = HubApi::configuration(modelFolder / "tokenizer.json");
        if (itemMayExist(modelFolder / "tokenizer_config.json")) {
            configurations.tokenizerConfig = HubApi::configuration(modelFolder / "tokenizer_config.json");
        }
    } catch (const HubClientError&) {
        throw;
    } catch (const nlohmann::json::exception& error) {
        throw HubClientError::parseError(std::string("Invalid JSON format: ") + error.what());
    } catch (...) {
        throw HubClientError::fileSystemError(std::current_exception());
    }

    if (const auto text = chatTemplate(modelFolder)) {
        if (configurations.tokenizerConfig) {
            auto entries = configurations.tokenizerConfig->dictionary(Config::Dictionary{});
            entries[BinaryDistinctString("chat_template")] = Config(*text);
            configurations.tokenizerConfig = Config::fromDictionary(std::move(entries));
        } else {
            configurations.tokenizerConfig = Config::fromPairs({{BinaryDistinctString("chat_template"), Config(*text)}});
        }
    }
    return configurations;
}

LanguageModelConfigurationFromHub::LanguageModelConfigurationFromHub(const std::string& modelName,
                                                                     const std::string& revision,
                                                                     HubApiWrapper hubApi) {
    configPromise_ = std::async(std::launch::async, [modelName, revision, hubApi = std::move(hubApi)] {
        try {
            const fs::path folder =
                hubApi.impl().snapshot(Repo{modelName, RepoType::models}, revision, kConfigurationFiles);
            return loadConfig(folder, hubApi);
        } catch (const UrlError& error) {
            if (error.code() == UrlError::Code::resourceUnavailable) throw HubClientError::resourceNotFound(modelName);
            throw HubClientError::networkError(error);
        }
    }).share();
}

LanguageModelConfigurationFromHub::LanguageModelConfigurationFromHub(const fs::path& modelFolder,
                                                                     HubApiWrapper hubApi) {
    configPromise_ =
        std::async(std::launch::async, [modelFolder, hubApi = std::move(hubApi)] { return loadConfig(modelFolder, hubApi); })
            .share();
}

std::optional<std::string> LanguageModelConfigurationFromHub::modelType() const {
    const Configurations& loaded = configPromise_.get();
    if (!loaded.modelConfig) return std::nullopt;
    return (*loaded.modelConfig)["modelType"].string();
}

Config LanguageModelConfigurationFromHub::tokenizerData() const { return configPromise_.get().tokenizerData; }

fs::path LanguageModelConfigurationFromHub::folder() const { return configPromise_.get().folder; }

std::optional<Config> LanguageModelConfigurationFromHub::tokenizerConfig() const {
    const Configurations& loaded = configPromise_.get();
    if (!loaded.tokenizerConfig) return std::nullopt;
    if ((*loaded.tokenizerConfig)["tokenizerClass"].string()) return loaded.tokenizerConfig;
    const auto type = modelType();
    if (!type) return loaded.tokenizerConfig;
    auto entries = loaded.tokenizerConfig->dictionary(Config::Dictionary{});
    entries[BinaryDistinctString("tokenizer_class")] = Config(capitalized(*type) + "Tokenizer");
    return Config::fromDictionary(std::move(entries));
}

}  // namespace tarvenic::hub
