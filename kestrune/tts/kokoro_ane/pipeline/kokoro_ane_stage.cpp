#include "kestrune/tts/kokoro_ane/pipeline/kokoro_ane_stage.hpp"

namespace kestrune::tts {
namespace {

struct StageNames {
    std::string_view raw;
    std::string_view bundle;
};

constexpr std::array<StageNames, 7> names = {{
    {"albert", "KokoroAlbert.mlmodelc"},
    {"postAlbert", "KokoroPostAlbert.mlmodelc"},
    {"alignment", "KokoroAlignment.mlmodelc"},
    {"prosody", "KokoroProsody_v2.mlmodelc"},
    {"noise", "KokoroNoise_v2.mlmodelc"},
    {"vocoder", "KokoroVocoder.mlmodelc"},
    {"tail", "KokoroTail_v2.mlmodelc"},
}};

}  // namespace

std::optional<KokoroAneStage> KokoroAneStage::fromRawValue(std::string_view rawValue) {
    for (Value value : allCases) {
        if (names[value].raw == rawValue) return KokoroAneStage(value);
    }
    return std::nullopt;
}

std::string_view KokoroAneStage::rawValue() const { return names[value_].raw; }
std::string_view KokoroAneStage::bundleName() const { return names[value_].bundle; }

}  // namespace kestrune::tts
