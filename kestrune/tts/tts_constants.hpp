// Fixed values every synthesis engine shares.
#pragma once

#include <string_view>

namespace kestrune::tts {

struct TtsConstants {
    // Kokoro's English voice, also its default.
    static constexpr std::string_view recommendedVoice = "af_heart";
};

}  // namespace kestrune::tts
