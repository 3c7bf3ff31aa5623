// The ten PocketTTS language packs: repository folder and transformer depth.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrune::tts {

enum class PocketTtsLanguage {
    english, french24L, german, german24L, italian, italian24L, portuguese, portuguese24L, spanish, spanish24L,
};

inline constexpr std::array<PocketTtsLanguage, 10> allPocketTtsLanguages = {
    PocketTtsLanguage::english,    PocketTtsLanguage::french24L,     PocketTtsLanguage::german,
    PocketTtsLanguage::german24L,  PocketTtsLanguage::italian,       PocketTtsLanguage::italian24L,
    PocketTtsLanguage::portuguese, PocketTtsLanguage::portuguese24L, PocketTtsLanguage::spanish,
    PocketTtsLanguage::spanish24L};

std::string_view rawValue(PocketTtsLanguage language);  // "english", "french_24l", …
// Exact, case-sensitive match of the whole raw value.
std::optional<PocketTtsLanguage> pocketTtsLanguage(std::string_view rawValue);
std::string repoSubdirectory(PocketTtsLanguage language);  // "v2.1/" + raw value
int64_t transformerLayers(PocketTtsLanguage language);     // 24 for the "_24l" packs, else 6

}  // namespace kestrune::tts
