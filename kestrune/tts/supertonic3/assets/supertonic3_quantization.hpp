// Weight precision of the quantized vector-estimator models.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

enum class Supertonic3Quantization { int8, int6, int4 };

inline constexpr std::array<Supertonic3Quantization, 3> allSupertonic3Quantizations = {
    Supertonic3Quantization::int8, Supertonic3Quantization::int6, Supertonic3Quantization::int4};

std::string rawValue(Supertonic3Quantization quantization);
// Exact match of "int8", "int6" or "int4".
std::optional<Supertonic3Quantization> supertonic3QuantizationFromRawValue(std::string_view raw);

}  // namespace kestrune::tts
