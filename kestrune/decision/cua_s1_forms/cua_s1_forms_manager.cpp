#include "kestrune/decision/cua_s1_forms/cua_s1_forms_manager.hpp"

#include <algorithm>
#include <set>

#include "kestrune/decision/cua_s1_forms/cua_s1_forms_input.hpp"
#include "kestrune/decision/cua_s1_forms/cua_s1_forms_package.hpp"
#include "kestrune/shared/compiled_model_package.hpp"
#include "kestrune/shared/domain_error.hpp"
#include "kestrune/shared/download/model_hub.hpp"
#include "kestrune/shared/ml_model_configuration_utils.hpp"
#include "kestrune/shared/model_names.hpp"
#include "platform/ml/feature_provider.hpp"

namespace kestrune {

namespace fs = std::filesystem;
using platform::ml::MultiArray;
using platform::ml::MultiArrayDataType;

namespace {

const std::vector<std::int64_t> scoreShape = {1, CuaS1FormsManager::maximumOptions};

MultiArray makeArray(const std::vector<std::int32_t>& values, std::vector<std::int64_t> shape) {
    MultiArray array(std::move(shape), MultiArrayDataType::Int32);
    std::copy(values.begin(), values.end(), array.data<std::int32_t>());
    return array;
}

bool fits(const platform::ml::FeatureDescription* feature, MultiArrayDataType type,
          const std::vector<std::int64_t>& shape) {
    return feature && feature->multiArrayConstraint && feature->multiArrayConstraint->dataType == type &&
           feature->multiArrayConstraint->shape == shape;
}

std::vector<float> readOutput(const std::string& name, const platform::ml::FeatureProvider& outputs) {
    const auto value = outputs.featureValue(name);
    const MultiArray* array = value ? value->multiArrayValue() : nullptr;
    if (!array || array->dataType() != MultiArrayDataType::Float32 || array->shape() != scoreShape)
        throw CuaS1FormsError::invalidOutput(name + " must be float32 [1, 32]");
    return array->toFloats();
}

platform::ml::ModelConfiguration configuration(platform::ml::ComputeUnits computeUnits) {
    platform::ml::ModelConfiguration result;
    result.computeUnits = computeUnits;
    return result;
}

}  // namespace

CuaS1FormsManager::CuaS1FormsManager(std::shared_ptr<platform::ml::Model> model) : model_(std::move(model)) {
    if (!model_) throw CuaS1FormsError::invalidModel("Unexpected input names");
    validateModel(model_->modelDescription());
}

void CuaS1FormsManager::validateModel(const platform::ml::ModelDescription& description) {
    std::set<std::string> names;
    for (const auto& input : description.inputs) names.insert(input.name);
    if (names != std::set<std::string>{"context_ids", "option_ids", "option_mask"})
        throw CuaS1FormsError::invalidModel("Unexpected input names");
    const std::pair<const char*, std::vector<std::int64_t>> inputs[] = {
        {"context_ids", {1, contextByteLimit}},
        {"option_ids", {1, maximumOptions, optionByteLimit}},
        {"option_mask", {1, maximumOptions}}};
    for (const auto& [name, shape] : inputs) {
        if (!fits(description.input(name), MultiArrayDataType::Int32, shape))
            throw CuaS1FormsError::invalidModel(std::string("Unexpected shape or type for ") + name);
    }
    for (const char* name : {"logits", "probabilities"}) {
        if (!fits(description.output(name), MultiArrayDataType::Float32, scoreShape))
            throw CuaS1FormsError::invalidModel(std::string("Unexpected shape or type for ") + name);
    }
}

std::unique_ptr<CuaS1FormsManager> CuaS1FormsManager::load(const std::optional<fs::path>& cacheDirectory,
                                                           platform::ml::ComputeUnits computeUnits,
                                                           const DownloadProgressHandler& progressHandler,
                                                           std::stop_token stop) {
    const fs::path folder = cacheDirectory.value_or(MLModelConfigurationUtils::defaultModelsDirectory());
    const std::string name(ModelNames::CuaS1Forms::modelFile);
    const ModelHub::Models models = ModelHub::loadModels(Repo::cuaS1Forms, {name}, folder, computeUnits, std::nullopt,
                                                         DownloadConfig::defaultConfig(), progressHandler, stop);
    const auto found = models.find(name);
    if (found == models.end() || !found->second)
        throw CuaS1FormsError::invalidModel("Downloaded model is missing " + name);
    return std::make_unique<CuaS1FormsManager>(found->second);
}

std::unique_ptr<CuaS1FormsManager> CuaS1FormsManager::loadFrom(const fs::path& from,
                                                               platform::ml::ComputeUnits computeUnits) {
    if (from.empty()) throw CuaS1FormsError::invalidModel("A local file URL is required");
    std::shared_ptr<platform::ml::Model> model;
    // Extensions compare case-sensitively: "m.MLMODELC" is refused.
    if (from.extension() == ".mlpackage") {
        const CuaS1FormsPackage package = CuaS1FormsPackage::prepare(from);
        struct Cleanup {
            const CuaS1FormsPackage& package;
            ~Cleanup() { package.cleanup(); }
        } cleanup{package};
        model = loadCompiledPackage(package.url, configuration(computeUnits));
    } else if (from.extension() == ".mlmodelc") {
        model = platform::ml::Model::load(from, configuration(computeUnits));
    } else {
        throw CuaS1FormsError::invalidModel("Expected a .mlpackage or .mlmodelc URL");
    }
    return std::make_unique<CuaS1FormsManager>(std::move(model));
}

CuaS1FormsResult CuaS1FormsManager::score(const std::string& context, const std::vector<std::string>& options,
                                          std::stop_token stop) {
    std::lock_guard guard(lock_);
    if (stop.stop_requested()) throw CancellationError();
    const CuaS1FormsInput input = CuaS1FormsInput::make(context, options);
    const platform::ml::DictionaryFeatureProvider features{
        {"context_ids", makeArray(input.contextIds, {1, contextByteLimit})},
        {"option_ids", makeArray(input.optionIds, {1, maximumOptions, optionByteLimit})},
        {"option_mask", makeArray(input.optionMask, {1, maximumOptions})}};
    const auto outputs = compatPrediction(*model_, features);
    const std::vector<float> logits = readOutput("logits", *outputs);
    const std::vector<float> probabilities = readOutput("probabilities", *outputs);
    CuaS1FormsOutput decoded = CuaS1FormsOutput::decode(logits, probabilities, std::int64_t(options.size()));

    CuaS1FormsResult result;
    result.selectedIndex = decoded.selectedIndex;
    result.selectedOption = options[std::size_t(decoded.selectedIndex)];
    result.probabilities = std::move(decoded.probabilities);
    result.rawProbabilities = std::move(decoded.rawProbabilities);
    result.logits = std::move(decoded.logits);
    result.contextWasTruncated = input.contextWasTruncated;
    result.truncatedOptionIndices = input.truncatedOptionIndices;
    return result;
}

}  // namespace kestrune
