// The chunk lengths in which the English Nemotron streaming models are published (milliseconds of
// audio per encoder call), each with its repository and its folder inside it.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "kestrune/shared/repo.hpp"

namespace kestrune::asr {

enum class NemotronChunkSize : int { ms2240 = 2240, ms1120 = 1120, ms560 = 560 };

inline constexpr std::array<NemotronChunkSize, 3> allNemotronChunkSizes = {
    NemotronChunkSize::ms2240, NemotronChunkSize::ms1120, NemotronChunkSize::ms560};

constexpr int rawValue(NemotronChunkSize size) { return static_cast<int>(size); }
// Exactly 2240, 1120 or 560.
std::optional<NemotronChunkSize> nemotronChunkSize(int rawValue);
Repo repo(NemotronChunkSize size);
// "nemotron_coreml_<ms>ms".
std::string subdirectory(NemotronChunkSize size);

}  // namespace kestrune::asr
