// The PLDA psi tensor's "data_base64" text: Base64 of little-endian 32-bit floats, as the
// parameters file stores it. Shared by the diarizer's model loader and the application, which
// each keep their own error texts.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kestrune::diarizer {

// Characters outside the Base64 alphabet (line breaks, blanks) are skipped. nullopt when the
// rest does not decode; otherwise one value per whole 4 bytes, widened (empty below 4 bytes).
std::optional<std::vector<double>> decodePLDAPsi(std::string_view dataBase64);

}  // namespace kestrune::diarizer
