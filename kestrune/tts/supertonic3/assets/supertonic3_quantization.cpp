#include "kestrune/tts/supertonic3/assets/supertonic3_quantization.hpp"

namespace kestrune::tts {

std::string rawValue(Supertonic3Quantization quantization) {
    switch (quantization) {
        case Supertonic3Quantization::int8: return "int8";
        case Supertonic3Quantization::int6: return "int6";
        case Supertonic3Quantization::int4: return "int4";
    }
    return "int4";
}

std::optional<Supertonic3Quantization> supertonic3QuantizationFromRawValue(std::string_view raw) {
    for (auto q : allSupertonic3Quantizations) {
        if (rawValue(q) == raw) return q;
    }
    return std::nullopt;
}

}  // namespace kestrune::tts
