#include <cstring>

#include "kestrune/tts/pocket_tts/pipeline/pocket_tts_synthesizer.hpp"
#include "kestrune/tts/pocket_tts_error.hpp"
#include "platform/base/file_io.hpp"
#include "platform/ml/finite_values.hpp"

namespace kestrune::tts {

namespace {

using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

std::optional<MultiArray> output(const platform::ml::FeatureProvider& outputs, const std::string& name) {
    auto value = outputs.featureValue(name);
    const MultiArray* array = value ? value->multiArrayValue() : nullptr;
    if (!array) return std::nullopt;
    return *array;
}

}  // namespace

PocketTtsSynthesizer::MimiState PocketTtsSynthesizer::loadMimiInitialState(const std::filesystem::path& packDirectory,
                                                                           const PocketTtsMimiKeys& keys) {
    auto folder = packDirectory / "constants_bin" / "mimi_init_state";
    MimiState state;
    for (const auto& [name, shape] : keys.stateShapes) {
        MultiArray array(shape, MultiArrayDataType::Float32);  // zero-filled
        int64_t n = array.count();
        auto file = folder / (name + ".bin");
        if (n > 0 && std::filesystem::exists(file)) {
            std::string bytes = platform::readRegularFile(file);
            // A file of any other length leaves the tensor at zero.
            if (int64_t(bytes.size()) == 4 * n) std::memcpy(array.dataPointer(), bytes.data(), bytes.size());
        }
        state.tensors[name] = std::move(array);
    }
    return state;
}

std::vector<float> PocketTtsSynthesizer::runMimiDecoder(const std::vector<float>& latent, MimiState& state,
                                                        const platform::ml::Model& model, const PocketTtsMimiKeys& keys) {
    MultiArray latentArray({1, 32}, MultiArrayDataType::Float32);
    std::vector<float> values(32, 0.f);
    std::copy_n(latent.begin(), std::min<size_t>(latent.size(), 32), values.begin());
    latentArray.assign(values);
    platform::ml::DictionaryFeatureProvider inputs;
    inputs.set("latent", latentArray);
    for (const auto& pair : keys.stateMapping) {
        auto found = state.tensors.find(pair.input);
        if (found == state.tensors.end()) throw PocketTTSError::processingFailed("Mimi state missing tensor '" + pair.input + "'");
        inputs.set(pair.input, found->second);
    }
    auto result = model.prediction(inputs);
    auto audio = output(*result, keys.audioOutput);
    if (!audio) throw PocketTTSError::processingFailed("Missing Mimi audio output");
    auto samples = readFloatArray(*audio, 1920, "Mimi audio output");
    platform::ml::requireFinite(samples, keys.audioOutput, [](const std::string& fault) {
        return PocketTTSError::processingFailed("Mimi decoder produced " + fault);
    });
    for (const auto& pair : keys.stateMapping) {
        auto next = output(*result, pair.output);
        if (!next) {
            throw PocketTTSError::processingFailed("Missing Mimi state output: " + pair.output + " (for " + pair.input + ")");
        }
        state.tensors[pair.input] = std::move(*next);
    }
    return samples;
}

}  // namespace kestrune::tts
