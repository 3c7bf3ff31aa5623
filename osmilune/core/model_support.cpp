#include "osmilune/core/model_support.hpp"

#include "tarvenic/core/foundation_extensions.hpp"
#include "tarvenic/core/logging.hpp"

#include <algorithm>
#include <unordered_set>

namespace osmilune {

std::string description(ModelVariant variant) {
    switch (variant) {
    case ModelVariant::tiny: return "tiny";
    case ModelVariant::tinyEn: return "tiny.en";
    case ModelVariant::base: return "base";
    case ModelVariant::baseEn: return "base.en";
    case ModelVariant::small: return "small";
    case ModelVariant::smallEn: return "small.en";
    case ModelVariant::medium: return "medium";
    case ModelVariant::mediumEn: return "medium.en";
    case ModelVariant::large: return "large";
    case ModelVariant::largev2: return "large-v2";
    case ModelVariant::largev3: return "large-v3";
    }
    return "";
}

bool isMultilingual(ModelVariant variant) {
    return variant != ModelVariant::tinyEn && variant != ModelVariant::baseEn && variant != ModelVariant::smallEn &&
           variant != ModelVariant::mediumEn;
}

Json ModelSupport::toJson() const {
    Json json = Json::object();
    json["default"] = defaultModel;
    json["supported"] = supported;
    return json;
}

ModelSupport ModelSupport::fromJson(const Json& source) {
    const Json& json = json::object(source, "models");
    return {json::required<std::string>(json, "default"), json::required<std::vector<std::string>>(json, "supported"),
            {}};
}

Json DeviceSupport::toJson() const {
    Json json = Json::object();
    json::putIfPresent(json, "chips", chips);
    json["identifiers"] = identifiers;
    json["models"] = models.toJson();
    return json;
}

DeviceSupport DeviceSupport::fromJson(const Json& source) {
    const Json& json = json::object(source, "device_support");
    auto models = json.find("models");
    if (models == json.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"models\"");
    return {json::optional<std::string>(json, "chips"), json::required<std::vector<std::string>>(json, "identifiers"),
            ModelSupport::fromJson(*models)};
}

std::vector<DeviceSupport> mergeDeviceSupport(const std::vector<DeviceSupport>& remote,
                                              const std::vector<DeviceSupport>& fallback) {
    std::unordered_set<std::string> remoteIdentifiers;
    for (const auto& entry : remote) remoteIdentifiers.insert(entry.identifiers.begin(), entry.identifiers.end());

    std::vector<DeviceSupport> merged;
    for (const auto& entry : remote) {
        auto shares = [&](const DeviceSupport& candidate) {
            return std::any_of(candidate.identifiers.begin(), candidate.identifiers.end(), [&](const std::string& id) {
                return std::find(entry.identifiers.begin(), entry.identifiers.end(), id) != entry.identifiers.end();
            });
        };
        auto match = std::find_if(fallback.begin(), fallback.end(), shares);
        if (match == fallback.end()) {
            merged.push_back(entry);
            continue;
        }
        std::vector<std::string> supported = entry.models.supported;
        supported.insert(supported.end(), match->models.supported.begin(), match->models.supported.end());
        merged.push_back({entry.chips, entry.identifiers,
                          {entry.models.defaultModel, tarvenic::orderedSet(supported), {}}});
    }
    for (const auto& entry : fallback) {
        bool shared = std::any_of(entry.identifiers.begin(), entry.identifiers.end(),
                                  [&](const std::string& id) { return remoteIdentifiers.count(id) > 0; });
        if (!shared) merged.push_back(entry);
    }
    return merged;
}

ModelSupportConfig::ModelSupportConfig(std::string repoName, std::string repoVersion,
                                       std::vector<DeviceSupport> deviceSupports, bool includeFallback)
    : repoName_(std::move(repoName)), repoVersion_(std::move(repoVersion)), deviceSupports_(std::move(deviceSupports)) {
    derive(includeFallback);
}

void ModelSupportConfig::derive(bool includeFallback) {
    if (includeFallback) {
        const ModelSupportConfig& builtIn = fallback();
        if (builtIn.repoName().find(repoName_) != std::string::npos)
            deviceSupports_ = mergeDeviceSupport(deviceSupports_, builtIn.deviceSupports());
    }
    std::vector<std::string> all;
    for (const auto& entry : deviceSupports_)
        all.insert(all.end(), entry.models.supported.begin(), entry.models.supported.end());
    knownModels_ = tarvenic::orderedSet(all);
    defaultSupport_ = {std::nullopt, {}, {"openai_whisper-base", knownModels_, {}}};
    for (auto& entry : deviceSupports_) {
        std::unordered_set<std::string> supported(entry.models.supported.begin(), entry.models.supported.end());
        entry.models.disabled.clear();
        for (const auto& model : knownModels_)
            if (!supported.count(model)) entry.models.disabled.push_back(model);
    }
}

ModelSupport ModelSupportConfig::modelSupport(const std::string& deviceName) const {
    const DeviceSupport* best = nullptr;
    std::size_t bestLength = 0;
    for (const auto& entry : deviceSupports_) {
        for (const auto& identifier : entry.identifiers) {
            if (deviceName.compare(0, identifier.size(), identifier) != 0 || deviceName.size() < identifier.size())
                continue;
            if (!best || identifier.size() > bestLength) {
                best = &entry;
                bestLength = identifier.size();
            }
        }
    }
    if (best) {
        std::string list = "[";
        for (std::size_t i = 0; i < best->identifiers.size(); ++i)
            list += (i ? ", \"" : "\"") + best->identifiers[i] + "\"";
        tarvenic::Logging::debug("Matched " + deviceName + " to devices: " + list + "]");
        return best->models;
    }
    tarvenic::Logging::info("No device support found for " + deviceName + ", using default");
    return defaultSupport_.models;
}

Json ModelSupportConfig::toJson() const {
    Json json = Json::object();
    json["name"] = repoName_;
    json["version"] = repoVersion_;
    Json entries = Json::array();
    for (const auto& entry : deviceSupports_) entries.push_back(entry.toJson());
    json["device_support"] = entries;
    return json;
}

ModelSupportConfig ModelSupportConfig::fromJson(const Json& source) {
    const Json& json = json::object(source, "ModelSupportConfig");
    auto name = json::required<std::string>(json, "name");
    auto version = json::required<std::string>(json, "version");
    auto entriesJson = json.find("device_support");
    if (entriesJson == json.end())
        throw JSONDecodingError(JSONDecodingError::Kind::keyNotFound, "No value associated with key \"device_support\"");
    if (!entriesJson->is_array())
        throw JSONDecodingError(JSONDecodingError::Kind::typeMismatch, "Wrong type for key \"device_support\"");
    std::vector<DeviceSupport> entries;
    for (const Json& entry : *entriesJson) entries.push_back(DeviceSupport::fromJson(entry));
    return ModelSupportConfig(std::move(name), std::move(version), std::move(entries), true);
}

const ModelSupportConfig& ModelSupportConfig::fallback() {
    static const ModelSupportConfig table = [] {
        using List = std::vector<std::string>;
        const List newest = {"openai_whisper-tiny",
                             "openai_whisper-tiny.en",
                             "openai_whisper-base",
                             "openai_whisper-base.en",
                             "openai_whisper-small",
                             "openai_whisper-small.en",
                             "openai_whisper-large-v2_949MB",
                             "openai_whisper-large-v2_turbo_955MB",
                             "openai_whisper-large-v3_947MB",
                             "openai_whisper-large-v3_turbo_954MB",
                             "distil-whisper_distil-large-v3_594MB",
                             "distil-whisper_distil-large-v3_turbo_600MB",
                             "openai_whisper-large-v3-v20240930_626MB",
                             "openai_whisper-large-v3-v20240930_turbo_632MB"};
        std::vector<DeviceSupport> entries = {
            {"A12, A13, S9, S10",
             {"iPhone11", "iPhone12", "iPad12,1", "iPad12,2", "Watch7", "Watch8"},
             {"openai_whisper-tiny",
              {"openai_whisper-base", "openai_whisper-base.en", "openai_whisper-tiny", "openai_whisper-tiny.en"},
              {}}},
            {"A16, A17 Pro, A18",
             {"iPhone15", "iPhone16", "iPhone17", "iPad15,7", "iPad15,8", "iPad16,1", "iPad16,2"},
             {"openai_whisper-base", newest, {}}},
            {"M1",
             {"MacBookPro17,1", "MacBookPro18,1", "MacBookPro18,2", "MacBookPro18,3", "MacBookPro18,4",
              "MacBookAir10,1", "Macmini9,1", "iMac21,1", "iMac21,2", "Mac13", "iPad13,4", "iPad13,5", "iPad13,6",
              "iPad13,7", "iPad13,8", "iPad13,9", "iPad13,10", "iPad13,11", "iPad13,16", "iPad13,17"},
             {"openai_whisper-large-v3-v20240930_626MB",
              {"openai_whisper-tiny", "openai_whisper-tiny.en", "openai_whisper-base", "openai_whisper-base.en",
               "openai_whisper-small", "openai_whisper-small.en", "openai_whisper-large-v2",
               "openai_whisper-large-v2_949MB", "openai_whisper-large-v3", "openai_whisper-large-v3_947MB",
               "distil-whisper_distil-large-v3", "distil-whisper_distil-large-v3_594MB",
               "openai_whisper-large-v3-v20240930_626MB"},
              {}}},
            {"M2, M3, M4",
             {"Mac14", "Mac15", "Mac16", "iPad14,3", "iPad14,4", "iPad14,5", "iPad14,6", "iPad14,8", "iPad14,9",
              "iPad14,10", "iPad14,11", "iPad15", "iPad16"},
             {"openai_whisper-large-v3-v20240930",
              {"openai_whisper-tiny",
               "openai_whisper-tiny.en",
               "openai_whisper-base",
               "openai_whisper-base.en",
               "openai_whisper-small",
               "openai_whisper-small.en",
               "openai_whisper-large-v2",
               "openai_whisper-large-v2_949MB",
               "openai_whisper-large-v2_turbo",
               "openai_whisper-large-v2_turbo_955MB",
               "openai_whisper-large-v3",
               "openai_whisper-large-v3_947MB",
               "openai_whisper-large-v3_turbo",
               "openai_whisper-large-v3_turbo_954MB",
               "distil-whisper_distil-large-v3",
               "distil-whisper_distil-large-v3_594MB",
               "distil-whisper_distil-large-v3_turbo",
               "distil-whisper_distil-large-v3_turbo_600MB",
               "openai_whisper-large-v3-v20240930",
               "openai_whisper-large-v3-v20240930_turbo",
               "openai_whisper-large-v3-v20240930_626MB",
               "openai_whisper-large-v3-v20240930_turbo_632MB"},
              {}}},
            {"A14",
             {"iPhone13", "iPad13,1", "iPad13,2", "iPad13,18", "iPad13,19"},
             {"openai_whisper-base",
              {"openai_whisper-tiny", "openai_whisper-tiny.en", "openai_whisper-base", "openai_whisper-base.en",
               "openai_whisper-small", "openai_whisper-small.en"},
              {}}},
            {"A15", {"iPhone14", "iPad14,1", "iPad14,2"}, {"openai_whisper-base", newest, {}}},
        };
        return ModelSupportConfig("osmilune-coreml-fallback", "0.4", std::move(entries), false);
    }();
    return table;
}

}  // namespace osmilune
