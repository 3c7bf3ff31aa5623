// Which outputs of a PocketTTS conditioner or flow-LM step model carry each
// layer's updated cache and position, the transformer output and the
// end-of-speech logit: found by shape, put in layer order by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestrune/shared/described_error.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::tts {

struct PocketTtsLayerKeys {
    enum class ModelKind { conditioner, flowLM };

    enum class DiscoveryFailure { shapeMismatch, positionMismatch, missingFlowLMOutputs };
    class DiscoveryError : public DescribedError<DiscoveryFailure> {
    public:
        using Kind = DiscoveryFailure;
        static DiscoveryError shapeMismatch(const std::string& model, int64_t expected, int64_t found);
        static DiscoveryError positionMismatch(const std::string& model, int64_t caches, int64_t positions);
        static DiscoveryError missingFlowLMOutputs(const std::string& model, bool transformer, bool eos);

    private:
        using DescribedError::DescribedError;
    };

    std::vector<std::string> cacheKeys;
    std::optional<std::vector<std::string>> vCacheKeys;
    std::vector<std::string> positionKeys;
    std::optional<std::string> transformerOut;
    std::optional<std::string> eosLogit;

    static PocketTtsLayerKeys discover(const platform::ml::ModelDescription& description, ModelKind kind, int64_t expectedLayers,
                                       const std::string& modelName);
    static PocketTtsLayerKeys discover(const platform::ml::Model& model, ModelKind kind, int64_t expectedLayers,
                                       const std::string& modelName) {
        return discover(model.modelDescription(), kind, expectedLayers, modelName);
    }
    // The fixed names of models exported for the neural engine.
    static PocketTtsLayerKeys aneKeys(int64_t layers, ModelKind kind);
    // 12 for "position12"; none without a trailing run of digits.
    static std::optional<int64_t> trailingNumber(std::string_view name);

    bool operator==(const PocketTtsLayerKeys&) const = default;
};

// Ascending by (trailing number, name); names without a number come last.
void sortByTrailingNumber(std::vector<std::string>& names);

}  // namespace kestrune::tts
