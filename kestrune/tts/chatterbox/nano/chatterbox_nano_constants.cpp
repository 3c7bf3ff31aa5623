#include "kestrune/tts/chatterbox/nano/chatterbox_nano_constants.hpp"

#include <algorithm>

#include "kestrune/shared/model_names.hpp"

namespace kestrune::tts {

std::optional<ChatterboxNanoOutputCapacity> chatterboxNanoOutputCapacity(std::string_view rawValue) {
    for (auto capacity : allChatterboxNanoOutputCapacities) {
        if (kestrune::rawValue(capacity) == rawValue) return capacity;
    }
    return std::nullopt;
}

int64_t flowTokenBucket(ChatterboxNanoOutputCapacity capacity) {
    return capacity == ChatterboxNanoOutputCapacity::standard ? 500 : 1000;
}

int64_t melFrameBucket(ChatterboxNanoOutputCapacity capacity) {
    return 2 * flowTokenBucket(capacity);
}

std::string_view flowModelFile(ChatterboxNanoOutputCapacity capacity) {
    return capacity == ChatterboxNanoOutputCapacity::standard ? ModelNames::ChatterboxNano::flowFile
                                                              : ModelNames::ChatterboxNano::flowFileExtended;
}

std::string_view vocoderModelFile(ChatterboxNanoOutputCapacity capacity) {
    return capacity == ChatterboxNanoOutputCapacity::standard ? ModelNames::ChatterboxNano::vocoderFile
                                                              : ModelNames::ChatterboxNano::vocoderFileExtended;
}

int64_t generationBudget(ChatterboxNanoOutputCapacity capacity, int64_t promptTokens) {
    return std::max<int64_t>(flowTokenBucket(capacity) - promptTokens - ChatterboxNanoConstants::silenceTokenCount, 0);
}

}  // namespace kestrune::tts
