// Feature providers that hand existing values to a model as they are, and pass one model's
// named output to the next model's input without copying the array.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ml/feature_provider.hpp"

namespace kestrune {

class ZeroCopyDiarizerFeatureProvider : public platform::ml::DictionaryFeatureProvider {
public:
    using Features = std::map<std::string, platform::ml::FeatureValue>;

    explicit ZeroCopyDiarizerFeatureProvider(Features features)
        : platform::ml::DictionaryFeatureProvider(std::move(features)) {}

    // The additional features plus the source's output under the input name (which wins over an
    // additional feature of that name); nothing when the source lacks the output.
    static std::shared_ptr<ZeroCopyDiarizerFeatureProvider> chain(const platform::ml::FeatureProvider& source,
                                                                  const std::string& outputName,
                                                                  const std::string& inputName,
                                                                  Features additionalFeatures = {});

    // One provider per (waveform, mask) pair, as many as the shorter list holds.
    static std::vector<std::shared_ptr<ZeroCopyDiarizerFeatureProvider>> batchProvider(
        const std::vector<platform::ml::MultiArray>& waveforms, const std::vector<platform::ml::MultiArray>& masks);
};

class ZeroCopyFeatureProvider : public platform::ml::DictionaryFeatureProvider {
public:
    using Features = std::map<std::string, platform::ml::FeatureValue>;

    explicit ZeroCopyFeatureProvider(Features features)
        : platform::ml::DictionaryFeatureProvider(std::move(features)) {}

    // A provider holding exactly the source's output under the input name, or nothing.
    static std::shared_ptr<ZeroCopyFeatureProvider> chain(const platform::ml::FeatureProvider& source,
                                                          const std::string& outputName, const std::string& inputName);
};

}  // namespace kestrune
