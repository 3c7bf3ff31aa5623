#include "kestrune/asr/parakeet/sliding_window/tdt/decoder/tdt_config.hpp"

#include <string>

#include "kestrune/shared/asr_error.hpp"

namespace kestrune::asr {

const TdtConfig& TdtConfig::defaultConfig() {
    static const TdtConfig config;
    return config;
}

std::int64_t TdtDurationMapping::mapDurationBin(std::int64_t index, const std::vector<std::int64_t>& durationBins) {
    if (index < 0 || index >= static_cast<std::int64_t>(durationBins.size()))
        throw ASRError::processingFailed("Duration bin index out of range: " + std::to_string(index));
    return durationBins[static_cast<std::size_t>(index)];
}

}  // namespace kestrune::asr
