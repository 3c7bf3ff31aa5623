// Which vector-estimator model the store loads and which files are fetched.
#pragma once

#include <optional>
#include <string>

#include "kestrune/tts/supertonic3/assets/supertonic3_quantization.hpp"

namespace kestrune::tts {

struct Supertonic3VectorEstimator {
    enum class Kind { dynamic, aneBucketed, fp16Dynamic };

    Kind kind = Kind::aneBucketed;
    Supertonic3Quantization quantization = Supertonic3Quantization::int4;  // not used by fp16Dynamic

    static Supertonic3VectorEstimator dynamic(Supertonic3Quantization q) { return {Kind::dynamic, q}; }
    static Supertonic3VectorEstimator aneBucketed(Supertonic3Quantization q) { return {Kind::aneBucketed, q}; }
    static Supertonic3VectorEstimator fp16Dynamic() { return {Kind::fp16Dynamic, Supertonic3Quantization::int4}; }
    static Supertonic3VectorEstimator defaultEstimator() { return aneBucketed(Supertonic3Quantization::int4); }

    // "dyn-int6", "ane-int8"; none for the base fp16 files.
    std::optional<std::string> downloadVariant() const;

    // The quantization counts only for the quantized cases.
    bool operator==(const Supertonic3VectorEstimator& other) const {
        return kind == other.kind && (kind == Kind::fp16Dynamic || quantization == other.quantization);
    }
};

}  // namespace kestrune::tts
