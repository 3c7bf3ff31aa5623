// Tiny Kokoro stage bundles in the real compiled format, with exactly the feature names and
// input types of the stage contract. postAlbert gives every token 2 / speed frames (or, with
// `durationById`, the table's value at the token id); alignment repeats each token's column
// pred_dur times, so later arrays have T = sum of durations frames; tail makes 600 samples
// of each frame. Every input but the style vectors and speed is flexible, as the compiler marks it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrune::tts::testing {

struct TinyKokoroStages {
    std::vector<double> durationById;  // empty: 2 / speed for every token
    bool prosodyGivesN = true;
    bool withVocoder = true;
    bool withTail = true;
    float tailGain = 1.0f;  // every sample of the tail times this
};

inline constexpr int tinyKokoroSamplesPerFrame = 600;

// The model hub repository the engine downloads from, as the tests serve it.
inline constexpr const char* kokoroRepo = "Ambrevo/kokoro-82m-coreml";

// The seven bundles, "vocab.json" (`vocabJson`) and the default English voice "af_heart.bin".
void writeKokoroRepository(const std::filesystem::path& repository, const TinyKokoroStages& stages = {},
                           const std::string& vocabJson = R"({"h": 1, "ɛ": 2, "ˈ": 3, "l": 4, "o": 5, "ʊ": 6})");
void writeKokoroStages(const std::filesystem::path& repository, const TinyKokoroStages& stages = {});

}  // namespace kestrune::tts::testing
