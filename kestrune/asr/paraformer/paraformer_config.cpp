#include "kestrune/asr/paraformer/paraformer_config.hpp"

namespace kestrune::asr {

int ParaformerConfig::pickEncoderBucket(int frames) {
    for (const int bucket : encoderBuckets)
        if (bucket >= frames) return bucket;
    return 1800;
}

std::string_view rawValue(ParaformerPrecision precision) { return precision == ParaformerPrecision::fp16 ? "fp16" : "int8"; }

std::optional<ParaformerPrecision> paraformerPrecision(std::string_view raw) {
    if (raw == "fp16") return ParaformerPrecision::fp16;
    if (raw == "int8") return ParaformerPrecision::int8;
    return std::nullopt;
}

}  // namespace kestrune::asr
