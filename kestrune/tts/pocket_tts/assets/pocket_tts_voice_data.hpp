// A PocketTTS voice: either an audio prompt of conditioning frames (a cloned
// voice) or a ready key-value-cache snapshot (a built-in voice).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrune::tts {

struct PocketTtsVoiceCacheSnapshot {
    struct LayerCache {
        std::vector<float> cache;  // [2, 1, S, 16, 64], row-major
        int64_t offset = 0;        // the layer's cache position as stored
    };
    std::vector<LayerCache> layers;
    int64_t cacheSeqLen = 0;  // S
};

struct PocketTtsVoiceData {
    std::vector<float> audioPrompt;  // promptLength frames of 1024 values
    int64_t promptLength = 0;
    std::optional<PocketTtsVoiceCacheSnapshot> cacheSnapshot;
};

}  // namespace kestrune::tts
