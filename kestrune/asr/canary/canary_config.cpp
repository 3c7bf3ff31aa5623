#include "kestrune/asr/canary/canary_config.hpp"

#include "kestrune/shared/raw_value_lookup.hpp"

namespace kestrune {

std::string_view rawValue(CanaryPrecision precision) {
    switch (precision) {
    case CanaryPrecision::int4: return "int4";
    case CanaryPrecision::fp16: return "fp16";
    case CanaryPrecision::int8: return "int8";
    }
    return "int4";
}

std::optional<CanaryPrecision> canaryPrecision(std::string_view raw) {
    return caseOfRawValue(allCanaryPrecisions, raw);
}

const std::vector<std::int32_t>& CanaryConfig::promptEnTranscribePnc() {
    static const std::vector<std::int32_t> prompt = {16053, 7, bosId, 16, 64, 64, 5, 9, 11, 13};
    return prompt;
}

}  // namespace kestrune
