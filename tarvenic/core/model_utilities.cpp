#include "tarvenic/core/model_utilities.hpp"

#include "platform/ml/model.hpp"
#include "tarvenic/core/foundation_extensions.hpp"

namespace tarvenic {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPackageSpecification = "Data/com.apple.CoreML/model.mlmodel";

using Lookup = const platform::ml::FeatureDescription* (platform::ml::ModelDescription::*)(const std::string&) const;

std::optional<std::vector<std::int64_t>> shape(const std::shared_ptr<platform::ml::Model>& model,
                                               const std::string& name, Lookup lookup) {
    if (!model) return std::nullopt;
    const platform::ml::FeatureDescription* feature = (model->modelDescription().*lookup)(name);
    if (feature == nullptr || feature->type != platform::ml::FeatureType::MultiArray ||
        !feature->multiArrayConstraint) {
        return std::nullopt;
    }
    return feature->multiArrayConstraint->shape;
}

std::optional<std::int64_t> dimension(const std::optional<std::vector<std::int64_t>>& dimensions, int position) {
    if (!dimensions || position < 0 || static_cast<std::size_t>(position) >= dimensions->size()) return std::nullopt;
    return (*dimensions)[static_cast<std::size_t>(position)];
}

}  // namespace

fs::path ModelUtilities::detectModelURL(const fs::path& folder, const std::string& name) {
    const fs::path compiled = folder / (name + ".mlmodelc");
    const fs::path package = folder / (name + ".mlpackage") / kPackageSpecification;
    if (itemExists(compiled) || !itemExists(package)) return compiled;
    return package;
}

fs::path ModelUtilities::detectModelURL(const fs::path& folder, const std::string& name, bool recursive) {
    if (!recursive) return detectModelURL(folder, name);
    const fs::path direct = folder / (name + ".mlmodelc");
    if (itemExists(direct)) return direct;
    std::error_code error;
    fs::recursive_directory_iterator walk(folder, error);
    if (error) return direct;
    for (auto it = walk; it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (error) break;
        if (it->path().filename() == name + ".mlmodelc") return it->path();
    }
    return direct;
}

std::optional<fs::path> ModelUtilities::detectModelURL(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return std::nullopt;
    std::vector<fs::path> entries;
    for (auto it = listing; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        entries.push_back(it->path());
    }
    for (const auto& entry : entries) {
        if (entry.extension() == ".mlmodelc") return entry;
    }
    for (const auto& entry : entries) {
        if (entry.extension() == ".mlpackage") return entry / kPackageSpecification;
    }
    return std::nullopt;
}

std::optional<std::vector<std::int64_t>> ModelUtilities::getModelInputShape(
    const std::shared_ptr<platform::ml::Model>& model, const std::string& name) {
    return shape(model, name, &platform::ml::ModelDescription::input);
}

std::optional<std::vector<std::int64_t>> ModelUtilities::getModelOutputShape(
    const std::shared_ptr<platform::ml::Model>& model, const std::string& name) {
    return shape(model, name, &platform::ml::ModelDescription::output);
}

std::optional<std::int64_t> ModelUtilities::getModelInputDimension(const std::shared_ptr<platform::ml::Model>& model,
                                                                   const std::string& name, int position) {
    return dimension(getModelInputShape(model, name), position);
}

std::optional<std::int64_t> ModelUtilities::getModelOutputDimension(const std::shared_ptr<platform::ml::Model>& model,
                                                                    const std::string& name, int position) {
    return dimension(getModelOutputShape(model, name), position);
}

}  // namespace tarvenic
