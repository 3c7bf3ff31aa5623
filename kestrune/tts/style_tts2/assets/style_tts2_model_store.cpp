#include "kestrune/tts/style_tts2/assets/style_tts2_model_store.hpp"

#include <chrono>

#include "kestrune/shared/elapsed_time.hpp"
#include "kestrune/shared/item_exists.hpp"
#include "kestrune/shared/model_names.hpp"
#include "kestrune/tts/style_tts2/assets/style_tts2_resource_downloader.hpp"
#include "kestrune/tts/style_tts2/style_tts2_error.hpp"
#include "platform/base/number_description.hpp"

namespace kestrune::tts {

using platform::ml::ComputeUnits;
namespace Names = ModelNames::StyleTTS2;

namespace {

struct Bundle {
    std::string_view file;
    ComputeUnits units;
};

// In load order, one per stage.
constexpr std::array<Bundle, 8> bundles = {{
    {Names::textEncoderFile, ComputeUnits::cpuOnly},
    {Names::bertFile, ComputeUnits::all},
    {Names::refEncoderFile, ComputeUnits::cpuAndGPU},
    {Names::fusedDiffusionSamplerFile, ComputeUnits::all},
    {Names::durationPredictorFile, ComputeUnits::cpuOnly},
    {Names::fusedF0nHarSourceFile, ComputeUnits::cpuOnly},
    {Names::decoderPreFile, ComputeUnits::cpuAndNeuralEngine},
    {Names::decoderUpsampleFile, ComputeUnits::cpuOnly},
}};

std::string_view bucketFile(int bucket, bool sampler) {
    switch (bucket) {
    case 64: return sampler ? Names::fusedDiffusionSamplerT64File : Names::bertT64File;
    case 128: return sampler ? Names::fusedDiffusionSamplerT128File : Names::bertT128File;
    default: return sampler ? Names::fusedDiffusionSamplerT256File : Names::bertT256File;
    }
}

}  // namespace

StyleTTS2ModelStore::StyleTTS2ModelStore(std::optional<std::filesystem::path> directory, ComputeUnits computeUnits)
    : directory_(std::move(directory)), computeUnits_(computeUnits) {}

ComputeUnits StyleTTS2ModelStore::unitsFor(ComputeUnits stageUnits) const {
    return computeUnits_ == ComputeUnits::cpuOnly ? ComputeUnits::cpuOnly : stageUnits;
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::loadModel(const std::string& fileName,
                                                                 ComputeUnits units) const {
    const std::filesystem::path folder = *repoDirectory_ / fileName;
    if (!itemExists(folder))
        throw StyleTTS2Error::modelFileNotFound(fileName);
    platform::ml::ModelConfiguration configuration;
    configuration.computeUnits = units;
    ModelPointer model;
    try {
        model = platform::ml::Model::load(folder, configuration);
    } catch (const std::exception& error) {
        throw StyleTTS2Error::corruptedModel(fileName, error.what());
    }
    logger_.info("Loaded " + fileName);
    return model;
}

void StyleTTS2ModelStore::loadIfNeeded() {
    std::lock_guard guard(lock_);
    if (stages_[0]) return;
    repoDirectory_ = StyleTTS2ResourceDownloader::ensureDefaultModels(directory_);
    logger_.info("Loading StyleTTS2 CoreML models from " + repoDirectory_->string() + "\u2026");
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < bundles.size(); ++i)
        stages_[i] = loadModel(std::string(bundles[i].file), unitsFor(bundles[i].units));
    logger_.info("StyleTTS2 default models loaded in " + platform::fixedText(secondsSince(start), 2) + "s");
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::stage(Stage which) const {
    std::lock_guard guard(lock_);
    const auto& model = stages_[static_cast<std::size_t>(which)];
    if (!model) throw StyleTTS2Error::notInitialized();
    return model;
}

int StyleTTS2ModelStore::resolveBucket(int tokenCount) {
    for (const int bucket : StyleTTS2Constants::bucketTokenSizes)
        if (bucket >= tokenCount) return bucket;
    throw StyleTTS2Error::noBucketAvailable(tokenCount);
}

StyleTTS2ModelStore::ModelPointer StyleTTS2ModelStore::bucketModel(int tokenCount, bool sampler) {
    if (tokenCount <= StyleTTS2Constants::defaultBertTokens)
        return stage(sampler ? Stage::fusedDiffusionSampler : Stage::bert);
    const int bucket = resolveBucket(tokenCount);
    std::lock_guard guard(lock_);
    auto& models = sampler ? bucketSamplerModels_ : bucketBertModels_;
    if (const auto found = models.find(bucket); found != models.end()) return found->second;
    if (!repoDirectory_) throw StyleTTS2Error::notInitialized();
    StyleTTS2ResourceDownloader::ensureBucket(bucket, *repoDirectory_);
    ModelPointer model = loadModel(std::string(bucketFile(bucket, sampler)), unitsFor(ComputeUnits::all));
    models[bucket] = model;
    return model;
}

std::filesystem::path StyleTTS2ModelStore::repoDir() const {
    std::lock_guard guard(lock_);
    if (!repoDirectory_) throw StyleTTS2Error::notInitialized();
    return *repoDirectory_;
}

void StyleTTS2ModelStore::unload() {
    std::lock_guard guard(lock_);
    stages_ = {};
    bucketBertModels_.clear();
    bucketSamplerModels_.clear();
}

}  // namespace kestrune::tts
