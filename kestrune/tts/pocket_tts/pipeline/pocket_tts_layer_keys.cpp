#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_layer_keys.hpp"

#include <algorithm>
#include <limits>

#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {

namespace {

using Shape = std::vector<int64_t>;

const Shape cacheShape = {2, 1, 512, 16, 64};
const Shape positionShape = {1};
const Shape transformerShape = {1, 1, 1024};
const Shape eosShape = {1, 1, 1};

constexpr int64_t largest = std::numeric_limits<int64_t>::max();

std::optional<int64_t> parseDecimal(std::string_view text, bool allowSign) {
    if (text.empty()) return std::nullopt;
    size_t k = 0;
    bool negative = false;
    if (allowSign && (text[0] == '+' || text[0] == '-')) negative = text[k++] == '-';
    if (k == text.size()) return std::nullopt;
    uint64_t value = 0;
    for (; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        value = value * 10 + uint64_t(text[k] - '0');
        if (value > uint64_t(largest) + (negative ? 1 : 0)) return std::nullopt;
    }
    return negative ? int64_t(0 - value) : int64_t(value);
}

// "new_cache_<n>_…" holds layer (n - 1) / 2: two outputs per layer.
std::optional<int64_t> cacheLayerIndex(std::string_view name) {
    const std::string_view prefix = "new_cache_";
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    auto rest = name.substr(prefix.size());
    auto underscore = rest.find('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    auto n = parseDecimal(rest.substr(0, underscore), true);
    if (!n) return std::nullopt;
    return (*n - 1) / 2;
}

template <class Key>
void sortBy(std::vector<std::string>& names, Key key) {
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        auto ka = key(a).value_or(largest), kb = key(b).value_or(largest);
        return ka != kb ? ka < kb : a < b;
    });
}

std::string flag(bool b) { return b ? "true" : "false"; }

}  // namespace

PocketTtsLayerKeys::DiscoveryError PocketTtsLayerKeys::DiscoveryError::shapeMismatch(const std::string& model, int64_t expected,
                                                                                     int64_t found) {
    return {Kind::shapeMismatch, "PocketTTS layer-key discovery on " + model + ": expected " + std::to_string(expected) +
                                     " cache outputs, found " + std::to_string(found)};
}

PocketTtsLayerKeys::DiscoveryError PocketTtsLayerKeys::DiscoveryError::positionMismatch(const std::string& model, int64_t caches,
                                                                                        int64_t positions) {
    return {Kind::positionMismatch, "PocketTTS layer-key discovery on " + model + ": " + std::to_string(caches) +
                                        " cache outputs but " + std::to_string(positions) + " position outputs"};
}

PocketTtsLayerKeys::DiscoveryError PocketTtsLayerKeys::DiscoveryError::missingFlowLMOutputs(const std::string& model,
                                                                                            bool transformer, bool eos) {
    return {Kind::missingFlowLMOutputs,
            "PocketTTS " + model + " missing flowlm outputs (transformer=" + flag(transformer) + ", eos=" + flag(eos) + ")"};
}

std::optional<int64_t> PocketTtsLayerKeys::trailingNumber(std::string_view name) {
    // The longest run of numeric characters at the end; only ASCII digits parse.
    size_t start = name.size();
    std::vector<size_t> boundaries;
    for (size_t position = 0; position < name.size();) {
        boundaries.push_back(position);
        platform::unicode::decodeNext(name, position);
    }
    for (size_t k = boundaries.size(); k-- > 0;) {
        size_t position = boundaries[k];
        if (!platform::unicode::hasNumericType(platform::unicode::decodeNext(name, position))) break;
        start = boundaries[k];
    }
    return parseDecimal(name.substr(start), false);
}

void sortByTrailingNumber(std::vector<std::string>& names) { sortBy(names, PocketTtsLayerKeys::trailingNumber); }

PocketTtsLayerKeys PocketTtsLayerKeys::discover(const platform::ml::ModelDescription& description, ModelKind kind,
                                                int64_t expectedLayers, const std::string& modelName) {
    PocketTtsLayerKeys keys;
    std::optional<std::string> transformer, eos;
    for (const auto& output : description.outputs) {
        if (!output.multiArrayConstraint) continue;
        const auto& shape = output.multiArrayConstraint->shape;
        if (shape == cacheShape) {
            keys.cacheKeys.push_back(output.name);
        } else if (shape == positionShape) {
            keys.positionKeys.push_back(output.name);
        } else if (shape == transformerShape) {
            transformer = output.name;
        } else if (shape == eosShape) {
            eos = output.name;
        }
    }
    sortBy(keys.cacheKeys, cacheLayerIndex);
    sortByTrailingNumber(keys.positionKeys);
    int64_t caches = int64_t(keys.cacheKeys.size()), positions = int64_t(keys.positionKeys.size());
    if (caches != expectedLayers) throw DiscoveryError::shapeMismatch(modelName, expectedLayers, caches);
    if (positions != expectedLayers) throw DiscoveryError::positionMismatch(modelName, caches, positions);
    if (kind == ModelKind::flowLM) {
        if (!transformer || !eos) throw DiscoveryError::missingFlowLMOutputs(modelName, transformer.has_value(), eos.has_value());
        keys.transformerOut = transformer;
        keys.eosLogit = eos;
    }
    return keys;
}

PocketTtsLayerKeys PocketTtsLayerKeys::aneKeys(int64_t layers, ModelKind kind) {
    PocketTtsLayerKeys keys;
    keys.vCacheKeys.emplace();
    for (int64_t i = 0; i < layers; ++i) {
        keys.cacheKeys.push_back("new_k_cache" + std::to_string(i));
        keys.vCacheKeys->push_back("new_v_cache" + std::to_string(i));
        keys.positionKeys.push_back("new_position" + std::to_string(i));
    }
    if (kind == ModelKind::flowLM) {
        keys.transformerOut = "transformer_out";
        keys.eosLogit = "is_eos";
    }
    return keys;
}

}  // namespace kestrune::tts
