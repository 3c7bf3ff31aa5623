// A second model set told apart from the first, for the tests that replace a folder while it
// loads: its first model's metadata says "set": "next", its vocabulary's pieces start with "next".
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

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

// Runs `load` on a thread at the lowest priority, so that on a busy machine the change that its
// first read starts is not kept waiting until the load has ended.
inline void runAtLowestPriority(const std::function<void()>& load) {
    std::thread([&] {
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
        load();
    }).join();
}

}  // namespace kestrune::asr::testing
