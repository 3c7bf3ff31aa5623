// Option types of Kestrune's engines that model file names depend on.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kestrune {

// The transducer encoder variants.
enum class ParakeetEncoderPrecision { int8, int8V2, int4 };
inline constexpr std::array<ParakeetEncoderPrecision, 3> allParakeetEncoderPrecisions = {
    ParakeetEncoderPrecision::int8, ParakeetEncoderPrecision::int8V2, ParakeetEncoderPrecision::int4};
std::string_view rawValue(ParakeetEncoderPrecision precision);  // "int8", "int8-v2", "int4"
std::optional<ParakeetEncoderPrecision> parakeetEncoderPrecision(std::string_view rawValue);
std::string_view encoderFileName(ParakeetEncoderPrecision precision);

enum class CanaryPrecision { int4, fp16, int8 };

enum class UnifiedEncoderPrecision { int8, fp16 };
std::string_view rawValue(UnifiedEncoderPrecision precision);  // "int8", "fp16"

enum class LocalVqeVariant { v13, v12 };
inline constexpr std::array<LocalVqeVariant, 2> allLocalVqeVariants = {LocalVqeVariant::v13, LocalVqeVariant::v12};
std::string_view rawValue(LocalVqeVariant variant);  // "v1.3", "v1.2"
// Only the exact raw value matches.
std::optional<LocalVqeVariant> localVqeVariant(std::string_view rawValue);

// The input length of one enhancement model call.
enum class LocalVqeChunk { realtime16ms, batch256ms };
inline constexpr std::array<LocalVqeChunk, 2> allLocalVqeChunks = {LocalVqeChunk::realtime16ms,
                                                                   LocalVqeChunk::batch256ms};
std::string_view rawValue(LocalVqeChunk chunk);  // "16ms", "256ms"
std::optional<LocalVqeChunk> localVqeChunk(std::string_view rawValue);
constexpr int samplesPerCall(LocalVqeChunk chunk) { return chunk == LocalVqeChunk::realtime16ms ? 256 : 4096; }
constexpr int framesPerCall(LocalVqeChunk chunk) { return samplesPerCall(chunk) / 256; }  // 256-sample frames

enum class PocketTtsPrecision { fp16, int8 };
std::string_view caseName(PocketTtsPrecision precision);  // "fp16", "int8", as logs print it

enum class PocketTtsModelPlacement { gpu, ane, aneState };
inline constexpr std::array<PocketTtsModelPlacement, 3> allPocketTtsModelPlacements = {
    PocketTtsModelPlacement::gpu, PocketTtsModelPlacement::ane, PocketTtsModelPlacement::aneState};
std::string_view rawValue(PocketTtsModelPlacement placement);  // "gpu", "ane", "ane-state"
// Only the exact raw value matches ("ane_state" does not).
std::optional<PocketTtsModelPlacement> pocketTtsModelPlacement(std::string_view rawValue);

enum class ChatterboxNanoOutputCapacity { standard, extended };
std::string_view rawValue(ChatterboxNanoOutputCapacity capacity);  // "standard", "extended"

// The two sizes of the Vavazuz synthesizer; they differ only in repository and channel count.
enum class VavazuzVariant { micro, nano };
inline constexpr std::array<VavazuzVariant, 2> allVavazuzVariants = {VavazuzVariant::micro, VavazuzVariant::nano};
constexpr std::string_view rawValue(VavazuzVariant variant) {
    return variant == VavazuzVariant::micro ? "micro" : "nano";
}
// Only the exact raw value matches.
constexpr std::optional<VavazuzVariant> vavazuzVariant(std::string_view rawValue) {
    if (rawValue == "micro") return VavazuzVariant::micro;
    if (rawValue == "nano") return VavazuzVariant::nano;
    return std::nullopt;
}

struct VavazuzConstants {
    static constexpr int sampleRate = 24000;
    static constexpr int hopLength = 256;
    static constexpr int encoderTokens = 512;
    static constexpr float defaultSpeed = 1.0f;
    // Frame-count buckets; one synthesizer model per bucket (steps of 128, then a jump to 2048).
    static constexpr std::array<int, 8> frameBuckets = {256, 384, 512, 640, 768, 896, 1024, 2048};
    static constexpr int maxFrames = 2048;
    // Longest phoneme chunk, in characters, sent through the models at once.
    static constexpr int maxPhonemeChunkChars = 240;
    static constexpr float defaultNoiseScale = 0.667f;
    // Fade at both ends of each synthesized chunk (120 samples at 24 kHz).
    static constexpr double edgeFadeMs = 5.0;
    // Channels of the latent sequence between encoder and synthesizer.
    static constexpr int interChannels(VavazuzVariant variant) { return variant == VavazuzVariant::micro ? 192 : 128; }
};

}  // namespace kestrune
