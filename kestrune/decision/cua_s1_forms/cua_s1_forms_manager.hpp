// The option-selection classifier ("CUA-S1-FORMS"): given a context and 2 to 32 option texts,
// one model scores every option from their raw UTF-8 bytes and the manager returns the chosen
// option with per-option probabilities. The model's inputs and outputs are checked at creation,
// and every output is checked before it is trusted.
//
//   auto forms = kestrune::CuaS1FormsManager::load();       // from the model hub
//   auto result = forms->score("Which country?", {"France", "Peru"});
//
// A serial object: scoring calls run one at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "kestrune/decision/cua_s1_forms/cua_s1_forms_error.hpp"
#include "kestrune/decision/cua_s1_forms/cua_s1_forms_input.hpp"
#include "kestrune/shared/download_types.hpp"
#include "platform/ml/model.hpp"

namespace kestrune {

struct CuaS1FormsResult {
    std::int64_t selectedIndex = 0;
    std::string selectedOption;            // the caller's text, uncut
    std::vector<float> probabilities;      // softmax of the live logits
    std::vector<float> rawProbabilities;   // the model's own, not renormalised
    std::vector<float> logits;
    bool contextWasTruncated = false;      // more than 224 bytes
    std::vector<std::int64_t> truncatedOptionIndices;  // more than 96 bytes, ascending
};

class CuaS1FormsManager {
public:
    static constexpr std::int64_t contextByteLimit = CuaS1FormsInput::contextByteLimit;
    static constexpr std::int64_t optionByteLimit = CuaS1FormsInput::optionByteLimit;
    static constexpr std::int64_t maximumOptions = CuaS1FormsInput::maximumOptions;

    // Throws CuaS1FormsError::invalidModel when the model breaks the contract.
    explicit CuaS1FormsManager(std::shared_ptr<platform::ml::Model> model);
    CuaS1FormsManager(const CuaS1FormsManager&) = delete;
    CuaS1FormsManager& operator=(const CuaS1FormsManager&) = delete;

    // From the model hub into <cacheDirectory>/cua-s1-forms (absent: the package's models root).
    static std::unique_ptr<CuaS1FormsManager> load(
        const std::optional<std::filesystem::path>& cacheDirectory = std::nullopt,
        platform::ml::ComputeUnits computeUnits = platform::ml::ComputeUnits::all,
        const DownloadProgressHandler& progressHandler = {}, std::stop_token stop = {});
    // From a local ".mlmodelc" or ".mlpackage" (compiled first).
    static std::unique_ptr<CuaS1FormsManager> loadFrom(const std::filesystem::path& from,
                                                       platform::ml::ComputeUnits computeUnits =
                                                           platform::ml::ComputeUnits::all);

    // Caller errors (emptyContext, invalidOptionCount, emptyOption) come before any model work;
    // a stop request before the call throws CancellationError.
    CuaS1FormsResult score(const std::string& context, const std::vector<std::string>& options,
                           std::stop_token stop = {});

private:
    static void validateModel(const platform::ml::ModelDescription& description);

    std::shared_ptr<platform::ml::Model> model_;
    std::mutex lock_;
};

}  // namespace kestrune
