// "vocab.json" files for the tokenizer, vocabulary and recognizer tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/file_io.hpp"
#include "platform/base/temporary_folder.hpp"

namespace kestrune::asr::testing {

// The file in a folder of its own, removed with the object.
class VocabularyFile {
public:
    explicit VocabularyFile(const std::string& json) { std::ofstream(path(), std::ios::binary) << json; }
    std::filesystem::path path() const { return folder_.path() / "vocab.json"; }

private:
    platform::TemporaryFolder folder_;
};

// Writes `folder`/"vocab.json": an object from the decimal ids `firstId` on to the pieces.
inline void writeIdVocabulary(const std::filesystem::path& folder, std::int64_t firstId,
                              const std::vector<std::string>& pieces) {
    nlohmann::json vocabulary = nlohmann::json::object();
    for (std::size_t i = 0; i < pieces.size(); ++i) vocabulary[std::to_string(firstId + std::int64_t(i))] = pieces[i];
    platform::writeFileAtomically(folder / "vocab.json", vocabulary.dump());
}

}  // namespace kestrune::asr::testing
