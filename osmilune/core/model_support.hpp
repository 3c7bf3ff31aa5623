// Whisper model sizes, and which converted models a device should and may use.
#pragma once

#include "osmilune/core/json_coding.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace osmilune {

enum class ModelVariant { tiny, tinyEn, base, baseEn, small, smallEn, medium, mediumEn, large, largev2, largev3 };

inline constexpr std::array<ModelVariant, 11> allModelVariants{
    ModelVariant::tiny,     ModelVariant::tinyEn, ModelVariant::base,    ModelVariant::baseEn,
    ModelVariant::small,    ModelVariant::smallEn, ModelVariant::medium, ModelVariant::mediumEn,
    ModelVariant::large,    ModelVariant::largev2, ModelVariant::largev3};
std::string description(ModelVariant variant);
bool isMultilingual(ModelVariant variant);

struct ModelSupport {
    std::string defaultModel;  // "default" in JSON
    std::vector<std::string> supported;
    std::vector<std::string> disabled;  // derived, never in JSON

    bool operator==(const ModelSupport&) const = default;
    Json toJson() const;
    static ModelSupport fromJson(const Json& json);
};

struct DeviceSupport {
    std::optional<std::string> chips;
    std::vector<std::string> identifiers;
    ModelSupport models;

    bool operator==(const DeviceSupport&) const = default;
    Json toJson() const;
    static DeviceSupport fromJson(const Json& json);
};

class ModelSupportConfig {
public:
    // Derives knownModels, defaultSupport and every disabled list; merges with the built-in
    // table first when `includeFallback` is true and the built-in name contains `repoName`.
    ModelSupportConfig(std::string repoName, std::string repoVersion, std::vector<DeviceSupport> deviceSupports,
                       bool includeFallback = true);
    // The built-in table: what a config.json from the hub is merged with, and what stands in
    // for one that cannot be fetched.
    static const ModelSupportConfig& fallback();

    const std::string& repoName() const { return repoName_; }
    const std::string& repoVersion() const { return repoVersion_; }
    const std::vector<DeviceSupport>& deviceSupports() const { return deviceSupports_; }
    std::vector<DeviceSupport>& deviceSupports() { return deviceSupports_; }
    const std::vector<std::string>& knownModels() const { return knownModels_; }
    const DeviceSupport& defaultSupport() const { return defaultSupport_; }

    // The entry whose identifier is the longest prefix of `deviceName` (earliest on ties), or
    // the default support.
    ModelSupport modelSupport(const std::string& deviceName) const;

    Json toJson() const;
    // Reads "name", "version", "device_support" and derives the rest (merging as above).
    static ModelSupportConfig fromJson(const Json& json);

private:
    void derive(bool includeFallback);

    std::string repoName_;
    std::string repoVersion_;
    std::vector<DeviceSupport> deviceSupports_;
    std::vector<std::string> knownModels_;
    DeviceSupport defaultSupport_;
};

// Remote entries merged with the built-in ones that share an identifier, then the built-in
// entries that share none.
std::vector<DeviceSupport> mergeDeviceSupport(const std::vector<DeviceSupport>& remote,
                                              const std::vector<DeviceSupport>& fallback);

}  // namespace osmilune
