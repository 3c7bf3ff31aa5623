#include "kestrune/tts/supertonic3/assets/supertonic3_voice.hpp"

#include "platform/unicode/normalization.hpp"

namespace kestrune::tts {

std::string rawValue(Supertonic3Voice voice) {
    static const char* names[] = {"F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"};
    return names[static_cast<int>(voice)];
}

std::optional<Supertonic3Voice> supertonic3VoiceFromRawValue(std::string_view raw) {
    for (auto v : allSupertonic3Voices) {
        if (rawValue(v) == raw) return v;
    }
    return std::nullopt;
}

std::optional<Supertonic3Voice> supertonic3VoiceNamed(std::string_view name) {
    return supertonic3VoiceFromRawValue(platform::unicode::uppercased(name));
}

std::string fileName(Supertonic3Voice voice) { return "voice_styles/" + rawValue(voice) + ".json"; }

}  // namespace kestrune::tts
