// The ten stored voices and where their style files live in the repository.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

enum class Supertonic3Voice { f1, f2, f3, f4, f5, m1, m2, m3, m4, m5 };

inline constexpr std::array<Supertonic3Voice, 10> allSupertonic3Voices = {
    Supertonic3Voice::f1, Supertonic3Voice::f2, Supertonic3Voice::f3, Supertonic3Voice::f4, Supertonic3Voice::f5,
    Supertonic3Voice::m1, Supertonic3Voice::m2, Supertonic3Voice::m3, Supertonic3Voice::m4, Supertonic3Voice::m5};

inline constexpr Supertonic3Voice defaultSupertonic3Voice = Supertonic3Voice::m1;

// "F1" … "M5".
std::string rawValue(Supertonic3Voice voice);
// Exact match of the upper-case raw value.
std::optional<Supertonic3Voice> supertonic3VoiceFromRawValue(std::string_view raw);
// Any case: "m1" and "M1" both name m1.
std::optional<Supertonic3Voice> supertonic3VoiceNamed(std::string_view name);
// "voice_styles/F3.json"
std::string fileName(Supertonic3Voice voice);

}  // namespace kestrune::tts
