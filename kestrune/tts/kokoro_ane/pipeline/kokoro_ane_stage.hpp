// The seven Kokoro stage models, in the order the pipeline runs them, with their bundle names,
// and the per-stage prediction times of one synthesis.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrune::tts {

class KokoroAneStage {
public:
    enum Value { albert, postAlbert, alignment, prosody, noise, vocoder, tail };

    constexpr KokoroAneStage(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    static constexpr std::array<Value, 7> allCases = {albert, postAlbert, alignment, prosody, noise, vocoder, tail};
    // Exact, case-sensitive.
    static std::optional<KokoroAneStage> fromRawValue(std::string_view rawValue);

    std::string_view rawValue() const;
    std::string_view bundleName() const;

private:
    Value value_;
};

// Milliseconds of each stage's prediction.
struct KokoroAneStageTimings {
    double albert = 0;
    double postAlbert = 0;
    double alignment = 0;
    double prosody = 0;
    double noise = 0;
    double vocoder = 0;
    double tail = 0;

    double totalMs() const { return albert + postAlbert + alignment + prosody + noise + vocoder + tail; }
    bool operator==(const KokoroAneStageTimings&) const = default;
};

}  // namespace kestrune::tts
