#include "kestrune/diarizer/offline/utils/count_histogram.hpp"

namespace kestrune::diarizer {

std::map<std::int64_t, std::int64_t> countHistogram(std::span<const std::int64_t> values) {
    std::map<std::int64_t, std::int64_t> counts;
    for (const auto value : values) ++counts[value];
    return counts;
}

std::string histogramDescription(const std::map<std::int64_t, std::int64_t>& counts) {
    if (counts.empty()) return "[:]";
    std::string text = "[";
    for (const auto& [value, count] : counts) {
        if (text.size() > 1) text += ", ";
        text += std::to_string(value) + ": " + std::to_string(count);
    }
    return text + "]";
}

}  // namespace kestrune::diarizer
