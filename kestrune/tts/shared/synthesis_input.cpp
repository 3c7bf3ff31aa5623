#include "kestrune/tts/shared/synthesis_input.hpp"

#include <cmath>

#include "platform/base/number_description.hpp"
#include "platform/unicode/character_properties.hpp"
#include "platform/unicode/utf8.hpp"

namespace kestrune::tts {
namespace {

std::string named(std::string_view name, float value) {
    return std::string(name) + " " + platform::numberDescription(value);
}

}  // namespace

bool hasSpeakableText(std::string_view text) {
    for (std::size_t position = 0; position < text.size();) {
        const char32_t scalar = platform::unicode::decodeNext(text, position);
        if (platform::unicode::isAlphabetic(scalar) || platform::unicode::hasNumericType(scalar)) return true;
    }
    return false;
}

std::optional<std::string> speedFault(float speed) {
    if (std::isfinite(speed) && speed > 0 && speed <= maxSpeed) return std::nullopt;
    return named("speed", speed) + " is not a positive finite number of at most " + platform::numberDescription(maxSpeed);
}

std::optional<std::string> nonNegativeFault(std::string_view name, float value) {
    if (std::isfinite(value) && value >= 0) return std::nullopt;
    return named(name, value) + " is not a finite number of 0 or more";
}

std::optional<std::string> finiteFault(std::string_view name, float value) {
    if (std::isfinite(value)) return std::nullopt;
    return named(name, value) + " is not a finite number";
}

}  // namespace kestrune::tts
