#include "kestrune/shared/zero_copy_feature_provider.hpp"

#include <algorithm>

namespace kestrune {

std::shared_ptr<ZeroCopyDiarizerFeatureProvider> ZeroCopyDiarizerFeatureProvider::chain(
    const platform::ml::FeatureProvider& source, const std::string& outputName, const std::string& inputName,
    Features additionalFeatures) {
    auto value = source.featureValue(outputName);
    if (!value) return nullptr;
    additionalFeatures.insert_or_assign(inputName, std::move(*value));
    return std::make_shared<ZeroCopyDiarizerFeatureProvider>(std::move(additionalFeatures));
}

std::vector<std::shared_ptr<ZeroCopyDiarizerFeatureProvider>> ZeroCopyDiarizerFeatureProvider::batchProvider(
    const std::vector<platform::ml::MultiArray>& waveforms, const std::vector<platform::ml::MultiArray>& masks) {
    std::vector<std::shared_ptr<ZeroCopyDiarizerFeatureProvider>> providers;
    const auto pairs = std::min(waveforms.size(), masks.size());
    for (std::size_t i = 0; i < pairs; ++i) {
        providers.push_back(std::make_shared<ZeroCopyDiarizerFeatureProvider>(
            Features{{"waveform", platform::ml::FeatureValue(waveforms[i])},
                     {"mask", platform::ml::FeatureValue(masks[i])}}));
    }
    return providers;
}

std::shared_ptr<ZeroCopyFeatureProvider> ZeroCopyFeatureProvider::chain(const platform::ml::FeatureProvider& source,
                                                                        const std::string& outputName,
                                                                        const std::string& inputName) {
    auto value = source.featureValue(outputName);
    if (!value) return nullptr;
    return std::make_shared<ZeroCopyFeatureProvider>(Features{{inputName, std::move(*value)}});
}

}  // namespace kestrune
