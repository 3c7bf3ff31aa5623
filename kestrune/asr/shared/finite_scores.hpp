// The impossible log-probability of the CTC scorers, and scores kept only while finite.
#pragma once

#include <cmath>
#include <limits>
#include <optional>

namespace kestrune::asr {

inline constexpr float negativeInfinity = -std::numeric_limits<float>::infinity();

// The value itself when finite; none for an infinity or NaN.
template <typename Value>
std::optional<Value> finiteOrNone(Value value) {
    return std::isfinite(value) ? std::optional<Value>(value) : std::nullopt;
}

}  // namespace kestrune::asr
