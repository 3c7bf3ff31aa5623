#include "kestrune/tts/supertonic3/assets/supertonic3_vector_estimator.hpp"

namespace kestrune::tts {

std::optional<std::string> Supertonic3VectorEstimator::downloadVariant() const {
    switch (kind) {
        case Kind::dynamic: return "dyn-" + rawValue(quantization);
        case Kind::aneBucketed: return "ane-" + rawValue(quantization);
        case Kind::fp16Dynamic: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kestrune::tts
