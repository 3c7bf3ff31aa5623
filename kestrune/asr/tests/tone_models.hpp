// The tone model sets of test_support loaded as recognizer model sets, written once per test
// program.
#pragma once

#include <filesystem>
#include <string>

#include "kestrune/asr/parakeet/sliding_window/tdt/asr_models.hpp"
#include "test_support/ml/model_builder.hpp"
#include "test_support/ml/tdt_models.hpp"

namespace kestrune::asr::testing {

inline AsrModels loadToneModels(test_support::ml::tdt::ToneModelSet set) {
    namespace tdt = test_support::ml::tdt;
    static test_support::ml::TempDir folder;
    const auto version = set == tdt::ToneModelSet::v2 ? AsrModelVersion::v2 : AsrModelVersion::v3;
    const auto parent = folder.path() / std::to_string(static_cast<int>(set));
    if (!std::filesystem::exists(parent)) tdt::writeToneModels(parent, set);
    return AsrModels::loadLocal(parent / tdt::folderName(set), version, std::nullopt, ParakeetEncoderPrecision::int8);
}

}  // namespace kestrune::asr::testing
