#pragma once

namespace kestrune::diarizer {

// The offline diarizer's settings. The application always runs it with the
// defaults.
struct OfflineDiarizerConfig {
    static OfflineDiarizerConfig defaultConfig() { return {}; }
};

}  // namespace kestrune::diarizer
