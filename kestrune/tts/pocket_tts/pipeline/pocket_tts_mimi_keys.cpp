#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_mimi_keys.hpp"

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_layer_keys.hpp"

namespace kestrune::tts {

namespace {

std::string shapeText(const std::vector<int64_t>& shape) {
    std::string out = "[";
    for (size_t k = 0; k < shape.size(); ++k) out += (k ? ", " : "") + std::to_string(shape[k]);
    return out + "]";
}

}  // namespace

const std::array<std::string_view, 24> PocketTtsMimiKeys::canonicalStateOrder = {
    "upsample_partial", "attn0_cache",      "attn0_offset",    "attn1_cache",      "attn1_offset",     "conv0_prev",
    "conv0_first",      "convtr0_partial",  "res0_conv0_prev", "res0_conv0_first", "res0_conv1_prev",  "res0_conv1_first",
    "convtr1_partial",  "res1_conv0_prev",  "res1_conv0_first", "res1_conv1_prev", "res1_conv1_first", "convtr2_partial",
    "res2_conv0_prev",  "res2_conv0_first", "res2_conv1_prev", "res2_conv1_first", "conv_final_prev",  "conv_final_first"};

PocketTtsMimiKeys::DiscoveryError PocketTtsMimiKeys::DiscoveryError::unmatchedStateInput(const std::string& input,
                                                                                         const std::vector<int64_t>& shape) {
    return {Kind::unmatchedStateInput,
            "PocketTTS Mimi decoder: no output of shape " + shapeText(shape) + " for state input '" + input + "'"};
}

PocketTtsMimiKeys::DiscoveryError PocketTtsMimiKeys::DiscoveryError::missingAudioOutput() {
    return {Kind::missingAudioOutput, "PocketTTS Mimi decoder is missing a [1, 1, 1920] audio output"};
}

PocketTtsMimiKeys PocketTtsMimiKeys::discover(const platform::ml::ModelDescription& description) {
    PocketTtsMimiKeys keys;
    const std::vector<int64_t> audioShape = {1, 1, 1920};
    bool found = false;
    for (const auto& output : description.outputs) {
        if (output.multiArrayConstraint && output.multiArrayConstraint->shape == audioShape) {
            keys.audioOutput = output.name;
            found = true;
            break;
        }
    }
    if (!found) throw DiscoveryError::missingAudioOutput();
    for (const auto& input : description.inputs) {
        if (input.name != "latent" && input.multiArrayConstraint) keys.stateShapes[input.name] = input.multiArrayConstraint->shape;
    }
    std::map<std::string, bool> direct;
    std::map<std::vector<int64_t>, std::vector<std::string>> pools;
    for (const auto& output : description.outputs) {
        if (output.name == keys.audioOutput) continue;
        if (keys.stateShapes.count(output.name)) {
            direct[output.name] = true;
        } else if (output.multiArrayConstraint) {
            pools[output.multiArrayConstraint->shape].push_back(output.name);
        }
    }
    for (auto& [shape, names] : pools) sortByTrailingNumber(names);
    for (auto name : canonicalStateOrder) {
        std::string input(name);
        auto shape = keys.stateShapes.find(input);
        if (shape == keys.stateShapes.end()) continue;
        if (direct.count(input)) {
            keys.stateMapping.push_back({input, input});
            continue;
        }
        auto pool = pools.find(shape->second);
        if (pool == pools.end() || pool->second.empty()) throw DiscoveryError::unmatchedStateInput(input, shape->second);
        keys.stateMapping.push_back({input, pool->second.front()});
        pool->second.erase(pool->second.begin());
    }
    return keys;
}

}  // namespace kestrune::tts
