// A second model set told apart from the first, for the tests that replace a folder while it
// loads: its first model's metadata says "set": "next", its vocabulary's pieces start with "next".
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "kestrune/shared/tests/replaced_while_loading.hpp"
#include "platform/base/file_io.hpp"
#include "platform/ml/model.hpp"

namespace kestrune::asr::testing {

inline constexpr const char* nextSetMark = "next";

// The mark of a loaded model, empty when it has none.
inline std::string setMarkOf(const platform::ml::Model& model) {
    const auto& metadata = model.modelDescription().metadata;
    const auto found = metadata.find("set");
    return found == metadata.end() ? "" : found->second;
}

// Marks the set in `folder`: `model` (a compiled model folder in it) and its vocabulary.
inline void markNextSet(const std::filesystem::path& folder, const std::string& model,
                        const std::string& vocabularyFile = "vocab.json") {
    const std::filesystem::path metadataFile = folder / model / "metadata.json";
    auto metadata = nlohmann::json::parse(platform::readFile(metadataFile));
    metadata.at(0)["userDefinedMetadata"]["set"] = nextSetMark;
    platform::writeFileAtomically(metadataFile, metadata.dump());
    auto vocabulary = nlohmann::json::parse(platform::readFile(folder / vocabularyFile));
    for (auto& piece : vocabulary) piece = nextSetMark + piece.get<std::string>();
    platform::writeFileAtomically(folder / vocabularyFile, vocabulary.dump());
}

using kestrune::testing::loadWhileReplaced;
using kestrune::testing::runAtLowestPriority;

}  // namespace kestrune::asr::testing
