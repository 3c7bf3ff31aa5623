#include "osmilune/core/model_support.hpp"

#include "osmilune/core/constants.hpp"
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
        const ModelSupportConfig& builtIn = Constants::fallbackModelSupportConfig();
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

}  // namespace osmilune
