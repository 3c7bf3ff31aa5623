// The published Parakeet TDT model families and everything that depends on the version alone:
// blank id, decoder depth, encoder width, repository, file names and the files that must exist.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "kestrune/shared/model_options.hpp"
#include "kestrune/shared/name_set.hpp"
#include "kestrune/shared/repo.hpp"

namespace kestrune::asr {

enum class AsrModelVersion { v2, v3, redux, ultra, phonon2, tdtCtc110m, tdtJa };

Repo repo(AsrModelVersion version);
std::int64_t blankId(AsrModelVersion version);
std::int64_t decoderLayers(AsrModelVersion version);
std::int64_t encoderHiddenSize(AsrModelVersion version);
bool isV3Family(AsrModelVersion version);
// Only tdtCtc110m: its preprocessor contains the encoder.
bool hasFusedEncoder(AsrModelVersion version);

struct AsrModelFileNames {
    std::string encoder;
    std::string decoder;
    std::string joint;
    std::string vocabulary;
};

// The precision picks the encoder of v3 only; other versions ignore it.
AsrModelFileNames getModelFileNames(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision);
// Compiled models that must be present (never the vocabulary).
ModelNames::NameSet getRequiredModels(AsrModelVersion version, ParakeetEncoderPrecision encoderPrecision);
// The version's own cache folder beside the given one: a folder a caller passes only says where
// the models root is.
std::filesystem::path repoPath(const std::filesystem::path& folder, AsrModelVersion version);

}  // namespace kestrune::asr
