// Counts of values, written for the log as "[0: 3, 1: 2]" (ascending keys; "[:]" when empty).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace kestrune::diarizer {

std::map<std::int64_t, std::int64_t> countHistogram(std::span<const std::int64_t> values);
std::string histogramDescription(const std::map<std::int64_t, std::int64_t>& counts);

}  // namespace kestrune::diarizer
