// A "vocab.json" of given text for the tokenizer and vocabulary tests.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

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

}  // namespace kestrune::asr::testing
