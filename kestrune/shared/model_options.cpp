#include "kestrune/shared/model_options.hpp"

#include "kestrune/shared/raw_value_lookup.hpp"

namespace kestrune {

std::string_view rawValue(ParakeetEncoderPrecision precision) {
    switch (precision) {
    case ParakeetEncoderPrecision::int8: return "int8";
    case ParakeetEncoderPrecision::int8V2: return "int8-v2";
    case ParakeetEncoderPrecision::int4: return "int4";
    }
    return "int8";
}

std::optional<ParakeetEncoderPrecision> parakeetEncoderPrecision(std::string_view text) {
    return caseOfRawValue(allParakeetEncoderPrecisions, text);
}

std::string_view encoderFileName(ParakeetEncoderPrecision precision) {
    switch (precision) {
    case ParakeetEncoderPrecision::int8: return "Encoder.mlmodelc";
    case ParakeetEncoderPrecision::int8V2: return "Encoder_v2.mlmodelc";
    case ParakeetEncoderPrecision::int4: return "EncoderInt4.mlmodelc";
    }
    return "Encoder.mlmodelc";
}

std::string_view rawValue(UnifiedEncoderPrecision precision) {
    return precision == UnifiedEncoderPrecision::int8 ? "int8" : "fp16";
}

std::string_view rawValue(LocalVqeVariant variant) { return variant == LocalVqeVariant::v13 ? "v1.3" : "v1.2"; }

std::string_view rawValue(LocalVqeChunk chunk) { return chunk == LocalVqeChunk::realtime16ms ? "16ms" : "256ms"; }

std::optional<LocalVqeVariant> localVqeVariant(std::string_view text) {
    return caseOfRawValue(allLocalVqeVariants, text);
}

std::optional<LocalVqeChunk> localVqeChunk(std::string_view text) {
    return caseOfRawValue(allLocalVqeChunks, text);
}

std::string_view caseName(PocketTtsPrecision precision) {
    return precision == PocketTtsPrecision::fp16 ? "fp16" : "int8";
}

std::optional<PocketTtsModelPlacement> pocketTtsModelPlacement(std::string_view text) {
    return caseOfRawValue(allPocketTtsModelPlacements, text);
}

std::string_view rawValue(PocketTtsModelPlacement placement) {
    switch (placement) {
    case PocketTtsModelPlacement::gpu: return "gpu";
    case PocketTtsModelPlacement::ane: return "ane";
    case PocketTtsModelPlacement::aneState: return "ane-state";
    }
    return "gpu";
}

std::string_view rawValue(ChatterboxNanoOutputCapacity capacity) {
    return capacity == ChatterboxNanoOutputCapacity::standard ? "standard" : "extended";
}

}  // namespace kestrune
